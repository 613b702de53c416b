// Preloaded into the program under test: libraries are never unloaded, so
// the leak checker can still name the GL driver's caches at exit (and the
// suppressions file leave them out) instead of seeing frames of an
// unloaded module it cannot tell from ours.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
