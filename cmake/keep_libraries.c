// Linked into every program of a sanitizer build (VOZO_SANITIZE).
//
// LeakSanitizer looks for leaks at exit, after libraries loaded at run time
// may have been unloaded again: Mesa's GL driver (swrast_dri.so and the
// libraries it brings in) is unloaded when its display closes. What the
// driver's globals still pointed to then shows as leaked, from a module
// that no longer exists and that no suppression can name. Keeping every
// library loaded until exit leaves those blocks reachable, and leaks inside
// a library are named by it. The program's own definition comes before
// libc's (and the sanitizer's) for every caller.

__attribute__((visibility("default"))) int dlclose(void* handle) {
  (void)handle;
  return 0;
}
