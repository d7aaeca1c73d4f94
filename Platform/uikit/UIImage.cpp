#include "Platform/uikit/UIImage.h"

#include <sys/stat.h>

#include <cstdio>

#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/Foundation.h"

namespace {
constexpr long long kMaxImageFileSize = 64ll * 1024 * 1024;
UIImageDecoder s_Decoder = nullptr;

UIImage* Load(const std::string& path, bool logMissing)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct stat info;
    if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file != nullptr)
            std::fclose(file);
        if (logMissing)
            NSLog("UIImage: cannot read \"%s\"", path.c_str());
        return nullptr;
    }
    if (info.st_size > kMaxImageFileSize) {
        std::fclose(file);
        NSLog("UIImage: \"%s\" is too large", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    UIImage image;
    if (s_Decoder == nullptr || !s_Decoder(bytes, image.width, image.height, image.pixels) || image.width <= 0 ||
        image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4u) {
        NSLog("UIImage: \"%s\" is no image", path.c_str());
        return nullptr;
    }
    ObjCRegisterClass("NSObject", nullptr);
    UIImage* result = new UIImage(std::move(image));
    result->isa = ObjCRegisterClass("UIImage", "NSObject");
    return result;
}
} // namespace

void UIImageSetDecoder(UIImageDecoder decoder)
{
    s_Decoder = decoder;
}

UIImage* UIImageWithContentsOfFile(const std::string& path)
{
    return Load(path, true);
}

UIImage* UIImageNamed(const std::string& name)
{
    const std::string path = NSBundle::Main().pathForResource("Assets/" + name, "png");
    return path.empty() ? nullptr : Load(path, false);
}
