// A machine without ICU, for a program started with this library preloaded (no_icu.h): every dlopen of one of
// ICU's libraries fails, as it does where they are not installed. Everything else loads as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void* dlopen(const char* file, int mode) {
  if (file != NULL) {
    const char* name = strrchr(file, '/');
    name = name != NULL ? name + 1 : file;
    if (strncmp(name, "libicu", 6) == 0) return NULL;
  }
  void* (*next)(const char*, int) = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
  return next != NULL ? next(file, mode) : NULL;
}
