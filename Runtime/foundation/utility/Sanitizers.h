// Which sanitizer the build runs under, the same way for gcc (__SANITIZE_*__) and
// clang (__has_feature): 1 or 0.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VORLA_ADDRESS_SANITIZER
#define VORLA_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define VORLA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORLA_THREAD_SANITIZER 1
#endif
#endif
#ifndef VORLA_THREAD_SANITIZER
#define VORLA_THREAD_SANITIZER 0
#endif
