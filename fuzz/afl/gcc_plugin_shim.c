/* Loads Debian's packaged AFL++ GCC plugin into a GCC whose version string has
 * moved on since the plugin was built (Debian 12: afl++ 4.04c-4 was built with
 * "Debian 12.2.0-14", the current compiler is 12.2.0-14+deb12u1, and the plugin
 * refuses it although the compiler is the same release). The shim hands the
 * plugin the configuration string it was built with; everything else is the
 * packaged plugin. scripts/fuzz builds it only when the packaged plugin refuses
 * the compiler. AFL_REAL_PLUGIN and AFL_BUILT_WITH come from the build line. */

#include <dlfcn.h>
#include <stdio.h>

struct plugin_gcc_version {
    const char *basever, *datestamp, *devphase, *revision, *configuration_arguments;
};
struct plugin_name_args;
typedef int (*plugin_init_fn)(struct plugin_name_args*, struct plugin_gcc_version*);

int plugin_is_GPL_compatible = 1;

int plugin_init(struct plugin_name_args* info, struct plugin_gcc_version* version) {
    void* real = dlopen(AFL_REAL_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
    if (!real) {
        fprintf(stderr, "afl plugin shim: %s\n", dlerror());
        return 1;
    }
    plugin_init_fn init = (plugin_init_fn)dlsym(real, "plugin_init");
    if (!init) {
        fprintf(stderr, "afl plugin shim: no plugin_init in %s\n", AFL_REAL_PLUGIN);
        return 1;
    }
    struct plugin_gcc_version same = *version;
    same.configuration_arguments = AFL_BUILT_WITH;
    return init(info, &same);
}
