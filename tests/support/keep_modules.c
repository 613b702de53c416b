// Preloaded into the program under test: libraries are never unloaded, so
// the leak checker can still name the GL driver's caches at exit (and the
// suppressions file leave them out) instead of walking frames of an
// unloaded module, which it cannot tell from ours and has crashed on.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
