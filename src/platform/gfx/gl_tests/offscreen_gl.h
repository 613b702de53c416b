#pragma once

// GL for tests and benchmarks that draw and read the pixels back: a hidden
// window's context and an offscreen colour target, so nothing depends on a
// window being shown.
#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "base/error.h"

namespace tolva::platform::gfx::gltest {

// A hidden window with a GL 3.3 core context.
struct HiddenGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Opens one, its context current; the error is SDL's.
inline Result<HiddenGl> openHiddenGl(const char* title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    HiddenGl gl;
    gl.window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (gl.window == nullptr) return fail(SDL_GetError());
    gl.context = SDL_GL_CreateContext(gl.window);
    if (gl.context == nullptr) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(gl.window);
        return fail(error);
    }
    return gl;
}

// An offscreen RGBA8 colour target.
struct OffscreenTarget {
    GLuint framebuffer = 0;
    GLuint colour = 0;

    // Sizes it to `width` × `height` (made on first use) and binds it; false
    // when the GL cannot draw into it.
    bool bind(int width, int height) {
        if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (colour == 0) glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Frees it; its context must be current.
    void release() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
        colour = framebuffer = 0;
    }
};

}  // namespace tolva::platform::gfx::gltest
