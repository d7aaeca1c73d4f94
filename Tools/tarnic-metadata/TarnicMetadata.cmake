# vorla_tarnic_metadata(<target> <data folder> [ALL])
# Adds <target>, which writes "<data folder>/Managed/Metadata/global-metadata.dat" with the
# tarnic-metadata tool (rewritten whenever the tool, hence a managed class, changes). The
# data builder makes its Data folder with it; the player checks the file at start.
function(vorla_tarnic_metadata target data_folder)
    cmake_parse_arguments(ARG "ALL" "" "" ${ARGN})
    set(output ${data_folder}/Managed/Metadata/global-metadata.dat)
    add_custom_command(OUTPUT ${output}
        COMMAND tarnic-metadata --data-folder ${data_folder}
        DEPENDS tarnic-metadata
        COMMENT "Writing ${output}"
        VERBATIM)
    if(ARG_ALL)
        add_custom_target(${target} ALL DEPENDS ${output})
    else()
        add_custom_target(${target} DEPENDS ${output})
    endif()
endfunction()
