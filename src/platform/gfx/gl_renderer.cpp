// The GL renderer. Sections of this file, in order:
//   Shaders: the shared vertex code, the general shader with rounded clips
//     (borders, shadows, images, gradients), and the small pipelines (fills,
//     flat boxes, glyphs, colour glyphs, layers); one program is linked per
//     pipeline and count of rounded clips
//   GL helpers: compile, link, premultiply, sampling, buffer fill, vertex layout
//   GlRenderer::State: programs, buffers, atlas and image textures, layer
//     framebuffers, rounded clips, idle-texture release
//   GlRenderer::create: compiles every program, makes the textures
//   GlRenderer::draw: one frame, batch by batch
// The display list becomes vertices and batches in quad_batch.cpp (buildQuads);
// glyph pages come from platform/text/glyph_atlas.cpp; readback for tests is
// gl_readback.cpp.

#include "platform/gfx/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/quad_batch.h"

namespace tolva::platform::gfx {
namespace {

// What every vertex shader shares: window pixels, y downwards, to clip space.
constexpr const char* kVertexCommon = R"(
uniform vec2 uViewport;
vec4 clipPosition(vec2 p) {
    return vec4(p.x / uViewport.x * 2.0 - 1.0, 1.0 - p.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// The locations are the positions in describeVertex's array, so the two must change together. The
// flat outputs take one vertex's value for the whole triangle, which keeps box sizes, radii and
// colours free of interpolation; vLocal, vUv and vEdges do vary across it.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aRadii;
layout(location = 5) in vec4 aWidths;
layout(location = 6) in vec4 aFill;
layout(location = 7) in vec4 aTop;
layout(location = 8) in vec4 aRight;
layout(location = 9) in vec4 aBottom;
layout(location = 10) in vec4 aLeft;
layout(location = 11) in float aKind;
layout(location = 12) in vec4 aEdges;
out vec2 vLocal;
out vec2 vUv;
out vec4 vEdges;
flat out vec2 vHalf;
flat out vec4 vRadii;
flat out vec4 vWidths;
flat out vec4 vFill;
flat out vec4 vTop;
flat out vec4 vRight;
flat out vec4 vBottom;
flat out vec4 vLeft;
flat out float vKind;
void main() {
    gl_Position = clipPosition(aPos);
    vLocal = aLocal;
    vUv = aUv;
    vEdges = aEdges;
    vHalf = aHalf;
    vRadii = aRadii;
    vWidths = aWidths;
    vFill = aFill;
    vTop = aTop;
    vRight = aRight;
    vBottom = aBottom;
    vLeft = aLeft;
    vKind = aKind;
}
)";

// What every fragment shader shares: the rounded-box distance and the
// rounded clips. A program is built per number of clips, so the loop has a
// constant bound: llvmpipe pays dearly for a loop bound by a uniform, even
// when it runs no turn.
constexpr const char* kFragmentCommon = R"(
uniform vec2 uViewport;
#if ROUNDED_CLIPS > 0
uniform vec4 uClipBox[ROUNDED_CLIPS];  // x, y, width, height
uniform vec4 uClipRadii[ROUNDED_CLIPS];
#endif
out vec4 outColor;

// Signed distance to a rounded box centred at the origin, y downwards.
float roundedBox(vec2 p, vec2 halfSize, vec4 r) {
    float radius = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

float clipCoverage() {
    float c = 1.0;
#if ROUNDED_CLIPS > 0
    vec2 p = vec2(gl_FragCoord.x, uViewport.y - gl_FragCoord.y);
    for (int i = 0; i < ROUNDED_CLIPS; ++i) {
        vec2 halfSize = uClipBox[i].zw * 0.5;
        c *= clamp(0.5 - roundedBox(p - uClipBox[i].xy - halfSize, halfSize, uClipRadii[i]), 0.0, 1.0);
    }
#endif
    return c;
}
)";

// shade() picks the drawing by vKind, with thresholds halfway between whole numbers, and the order
// of the tests matters: 1 is a coverage glyph, above 5.5 a colour glyph, 3.5 to 5.5 a gradient, 3
// a shadow, 2 an image, and 0 a filled box with borders. Gradients reuse the widths as stop
// positions and the four side colours as stop colours; the 1e-6 floor keeps two stops at one place
// from dividing by zero. For a box, the inner coverage takes the fill and what is left of the
// outer coverage takes the side's colour.
constexpr const char* kFragmentShader = R"(
in vec2 vLocal;
in vec2 vUv;
in vec4 vEdges;
flat in vec2 vHalf;
flat in vec4 vRadii;
flat in vec4 vWidths;
flat in vec4 vFill;
flat in vec4 vTop;
flat in vec4 vRight;
flat in vec4 vBottom;
flat in vec4 vLeft;
flat in float vKind;
uniform sampler2D uAtlas;
uniform sampler2D uColorAtlas;
uniform sampler2D uImage;

vec4 premultiplied(vec4 c) { return vec4(c.rgb * c.a, c.a); }

// A close approximation of the error function, good to a few thousandths.
float erfApprox(float x) {
    float s = sign(x), a = abs(x);
    float t = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
    t *= t;
    return s - s / (t * t);
}

vec4 gradient(float t) {
    vec4 c = premultiplied(vTop);
    if (t > vWidths.x)
        c = mix(c, premultiplied(vRight), clamp((t - vWidths.x) / max(vWidths.y - vWidths.x, 1e-6), 0.0, 1.0));
    if (t > vWidths.y)
        c = mix(c, premultiplied(vBottom), clamp((t - vWidths.y) / max(vWidths.z - vWidths.y, 1e-6), 0.0, 1.0));
    if (t > vWidths.z)
        c = mix(c, premultiplied(vLeft), clamp((t - vWidths.z) / max(vWidths.w - vWidths.z, 1e-6), 0.0, 1.0));
    return c;
}

vec4 shade() {
    if (vKind > 0.5 && vKind < 1.5) return premultiplied(vFill) * texelFetch(uAtlas, ivec2(vUv), 0).r;
    if (vKind > 5.5) return texelFetch(uColorAtlas, ivec2(vUv), 0) * vFill.a;
    if (vKind > 3.5) {
        float t = vEdges.w;
        if (t < vHalf.x || t >= vHalf.y) return vec4(0.0);
        float coverage = clamp(min(min(vEdges.x, vEdges.y), vEdges.z) + 0.5, 0.0, 1.0);
        return gradient(t) * coverage;
    }
    float d = roundedBox(vLocal, vHalf, vRadii);
    if (vKind > 2.5) {
        float sigma = vWidths.x;
        float a = sigma < 0.25 ? clamp(0.5 - d, 0.0, 1.0)
                               : 0.5 - 0.5 * erfApprox(d / (sigma * 1.41421356));
        return premultiplied(vFill) * a;
    }
    float outer = clamp(0.5 - d, 0.0, 1.0);
    if (vKind > 1.5) return texture(uImage, vUv) * (vFill.a * outer);
    // Widths are top, right, bottom, left.
    vec2 innerHalf = vHalf - vec2(vWidths.w + vWidths.y, vWidths.x + vWidths.z) * 0.5;
    vec2 innerCentre = vec2(vWidths.w - vWidths.y, vWidths.x - vWidths.z) * 0.5;
    float inner = 0.0;
    if (innerHalf.x > 0.0 && innerHalf.y > 0.0) {
        vec4 innerRadii = max(vRadii - vec4(max(vWidths.w, vWidths.x), max(vWidths.x, vWidths.y),
                                            max(vWidths.y, vWidths.z), max(vWidths.z, vWidths.w)), 0.0);
        inner = min(outer, clamp(0.5 - roundedBox(vLocal - innerCentre, innerHalf, innerRadii), 0.0, 1.0));
    }
    // The border takes the colour of the side nearest relative to its width.
    vec2 fromTopLeft = vLocal + vHalf;
    vec2 fromBottomRight = vHalf - vLocal;
    vec4 rel = vec4(fromTopLeft.y, fromBottomRight.x, fromBottomRight.y, fromTopLeft.x) /
               max(vWidths, vec4(1e-3));
    vec4 side = vTop;
    float best = rel.x;
    if (rel.y < best) { best = rel.y; side = vRight; }
    if (rel.z < best) { best = rel.z; side = vBottom; }
    if (rel.w < best) { side = vLeft; }
    return premultiplied(vFill) * inner + premultiplied(side) * (outer - inner);
}

void main() {
    outColor = shade() * clipCoverage();
}
)";

// A fill: the rounded box's coverage in one colour.
constexpr const char* kFillVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 4) in vec4 aRadii;
layout(location = 6) in vec4 aFill;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vRadii;
flat out vec4 vColor;
void main() {
    gl_Position = clipPosition(aPos);
    vLocal = aLocal;
    vHalf = aHalf;
    vRadii = aRadii;
    vColor = vec4(aFill.rgb * aFill.a, aFill.a);
}
)";

// Coverage is 0.5 - d for the distance d from the pixel's centre to the edge: 0.5 when the centre
// lies on the edge, 1 from half a pixel inside, 0 from half a pixel outside. vColor arrives
// premultiplied, so one factor scales all four channels.
constexpr const char* kFillFragmentShader = R"(
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vRadii;
flat in vec4 vColor;
void main() {
    outColor = vColor * (clamp(0.5 - roundedBox(vLocal, vHalf, vRadii), 0.0, 1.0) * clipCoverage());
}
)";

// A flat box covers each of its pixels fully: its colour alone. It shares the
// glyphs' vertex shader and leaves their texel coordinates unused.
constexpr const char* kFlatFragmentShader = R"(
flat in vec4 vColor;
void main() {
    outColor = vColor * clipCoverage();
}
)";

// Glyphs: one texel of their atlas page per pixel (their quads are placed on
// whole pixels).
constexpr const char* kGlyphVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 3) in vec2 aUv;
layout(location = 6) in vec4 aFill;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    gl_Position = clipPosition(aPos);
    vUv = aUv;
    vColor = vec4(aFill.rgb * aFill.a, aFill.a);
}
)";

// texelFetch takes whole texel coordinates and does no filtering, so the red channel's coverage
// reaches the pixel unchanged.
constexpr const char* kGlyphFragmentShader = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uAtlas;
void main() {
    outColor = vColor * (texelFetch(uAtlas, ivec2(vUv), 0).r * clipCoverage());
}
)";

// Colour glyphs keep their own colours; only the run colour's alpha applies.
// A layer the window's size composed at the opacity of its corners (a mask
// varies it across).
constexpr const char* kLayerVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 12) in vec4 aEdges;
out float vAlpha;
void main() {
    gl_Position = clipPosition(aPos);
    vAlpha = aEdges.w;
}
)";

// The layer and its target have the same size and the same bottom-up rows, so the fragment's own
// position is the texel to read and nothing is flipped. The texel is premultiplied already, hence
// one factor for colour and alpha.
constexpr const char* kLayerFragmentShader = R"(
in float vAlpha;
uniform sampler2D uImage;
void main() {
    outColor = texelFetch(uImage, ivec2(gl_FragCoord.xy), 0) * (clamp(vAlpha, 0.0, 1.0) * clipCoverage());
}
)";

// The texel goes out without its colour being multiplied by its alpha, and the blend function
// expects premultiplied colour, so the colour atlas has to hold premultiplied pixels.
constexpr const char* kColorGlyphFragmentShader = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uColorAtlas;
void main() {
    outColor = texelFetch(uColorAtlas, ivec2(vUv), 0) * (vColor.a * clipCoverage());
}
)";

// A software rasteriser starts on a frame's triangles only once they are
// flushed: after this many indexes (about a thousand quads) a flush lets its
// threads draw them while the rest of the frame is still being sent.
constexpr std::size_t kFlushAfterIndexes = 6000;

// Image textures left unused this many frames are freed.
constexpr std::uint64_t kIdleFramesBeforeRelease = 300;

// On success the caller owns the shader. On failure it is deleted here and the error carries the
// driver's log, cut to what fits in 1024 bytes.
Result<GLuint> compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    std::string log(1024, '\0');
    GLsizei length = 0;
    glGetShaderInfoLog(shader, GLsizei(log.size()), &length, log.data());
    log.resize(std::size_t(std::max(0, length)));
    glDeleteShader(shader);
    return fail("shader does not compile: " + log);
}

// Builds one program from the shared prelude and a pipeline's own source. #version has to open the
// text, and ROUNDED_CLIPS has to be defined before kFragmentCommon, whose arrays and loop take
// their size from it. The caller owns the returned program.
Result<GLuint> link(const char* vertexSource, const char* fragmentSource, std::size_t clips) {
    std::string vertex = std::string("#version 330 core\n") + kVertexCommon + vertexSource;
    auto vs = compile(GL_VERTEX_SHADER, vertex.c_str());
    if (!vs) return std::unexpected(vs.error());
    std::string fragment = "#version 330 core\n#define ROUNDED_CLIPS " + std::to_string(clips) +
                           "\n" + kFragmentCommon + fragmentSource;
    auto fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
    if (!fs) {
        // The vertex shader compiled, and nothing else would free it on this way out.
        glDeleteShader(*vs);
        return std::unexpected(fs.error());
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, *vs);
    glAttachShader(program, *fs);
    glLinkProgram(program);
    // Deleting an attached shader marks it for deletion; GL frees it together with the program, so
    // the program is the one object left to look after.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    glDeleteProgram(program);
    return fail("shader program does not link");
}

// Multiplies each colour channel by its alpha, rounding to nearest: 200 at alpha 128 is (25600 +
// 127) / 255 = 100. Alpha 255 leaves a channel as it is and alpha 0 clears it. Both linear
// filtering and the renderer's blend function rely on this form.
Image premultiplied(const Image& image) {
    Image out = image;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        unsigned a = out.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = std::uint8_t((out.rgba[i + c] * a + 127) / 255);
    }
    return out;
}

// Sets how the bound texture is sampled: with `filter`, its edge texels
// repeated outside it.
void sampleClamped(GLint filter) {
    // GL's default minifying filter reads mipmaps, and no texture here has any: without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Writes the data into the bound buffer's storage, which is kept from frame to
// frame and grows by half again when too small (fresh storage each frame costs
// the software rasteriser page faults); returns the capacity.
template <typename T>
std::size_t fill(GLenum target, std::span<const T> data, std::size_t capacity) {
    std::size_t bytes = data.size_bytes();
    // New storage loses the old contents, which does no harm because the data is written from
    // offset 0 right after. The least size is 65536 bytes; 100000 bytes on a smaller buffer
    // reserve 150000, so the next somewhat larger frames fit without another allocation.
    if (bytes > capacity) {
        capacity = std::max(bytes + bytes / 2, std::size_t(1) << 16);
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, GLsizeiptr(bytes), data.data());
    return capacity;
}

// Records the vertex layout in the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before the call. The record names the buffer, not its
// storage, and so it stays valid when fill() allocates anew.
void describeVertex() {
    struct Attribute {
        GLint size;
        GLenum type;
        std::size_t offset;
    };
    // An entry's position is its shader location: `fill` is seventh and so location 6, which the
    // small pipelines read as aFill. Moving or inserting an entry shifts every location after it.
    const Attribute attributes[] = {
        {2, GL_FLOAT, offsetof(QuadVertex, x)},
        {2, GL_FLOAT, offsetof(QuadVertex, localX)},
        {2, GL_FLOAT, offsetof(QuadVertex, halfW)},
        {2, GL_FLOAT, offsetof(QuadVertex, u)},
        {4, GL_FLOAT, offsetof(QuadVertex, radii)},
        {4, GL_FLOAT, offsetof(QuadVertex, widths)},
        {4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, fill)},
        {4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, sides) + 0},
        {4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, sides) + 4},
        {4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, sides) + 8},
        {4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, sides) + 12},
        {1, GL_FLOAT, offsetof(QuadVertex, kind)},
        {4, GL_FLOAT, offsetof(QuadVertex, edges)},
    };
    GLuint index = 0;
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(index);
        // Byte attributes are normalised, so a colour byte of 255 reaches the shader as 1.0;
        // floats pass through as they are. With a buffer bound, the pointer argument is a byte
        // offset into it.
        glVertexAttribPointer(index, a.size, a.type,
                              a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(a.offset));
        ++index;
    }
}

}  // namespace

// Owns the GL objects and what has to survive from frame to frame. Apart from an abandoned state,
// it must be destroyed with its context current, and the atlas, held by reference, must outlive
// it.
struct GlRenderer::State {
    text::GlyphAtlas& atlas;
    ImageSource images;
    // One program per pipeline and number of rounded clips, with the uniforms
    // every one has.
    struct Program {
        GLuint id = 0;
        // -1 is GL's location for a missing uniform, and setting it is silently ignored. The
        // variants without clips keep it for clipBox and clipRadii, since their source declares
        // neither.
        GLint viewport = -1;
        GLint clipBox = -1;
        GLint clipRadii = -1;
    };
    // Indexed by the pipeline's value and then by the number of clips, 0 to kMaxRoundedClips
    // inclusive, hence the extra column.
    Program programs[kPipelineCount][kMaxRoundedClips + 1];
    // render() draws at a size of at least 1 × 1, so these zeros make the first frame with
    // vertices send the size to every program.
    int viewportWidth = 0, viewportHeight = 0;  // what the programs were told
    GLuint vao = 0;
    GLuint buffer = 0;
    GLuint indexBuffer = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0;  // bytes of storage
    // The atlas pages: coverage on unit 0, colour glyphs on unit 2.
    struct AtlasTexture {
        GLuint texture = 0;
        // The page's version when its storage was last made; a different one means the texture has
        // the wrong size and must be made again.
        std::uint64_t sizeVersion = 0;
        bool allocated = false;
    };
    AtlasTexture coverageTexture, colorTexture;
    // One transparent texel, bound in place of an image that can't be had.
    GLuint blankTexture = 0;
    // Offscreen targets of opacity groups and masks, one per depth, the
    // window's size.
    struct Layer {
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int width = 0, height = 0;
    };
    // Depth d is kept at index d - 1, because depth 0 is the caller's framebuffer and needs no
    // entry.
    std::vector<Layer> layers;
    // The image drawDamaged keeps between frames, and the frame it holds.
    Layer canvas;
    // Compared with `frame` to tell whether anything else was rendered since the canvas was last
    // painted.
    std::uint64_t canvasFrame = 0;
    int maxTextureSize = 0;
    struct ImageTexture {
        GLuint texture = 0;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, ImageTexture> textures;
    // Counts calls of render() and serves as the clock for lastUsed and canvasFrame.
    std::uint64_t frame = 0;
    QuadFrame quads;
    bool abandoned = false;         // no context to delete in
    std::vector<PixelRect> limits;  // of the frame being drawn, kept for their storage

    State(text::GlyphAtlas& a, ImageSource i) : atlas(a), images(std::move(i)) {}
    ~State() {
        // The GL names died with their context. Deleting them now would call GL without one, or
        // hit unrelated objects of another context that have the same numbers.
        if (abandoned) return;
        // GL ignores the name 0 in deletions, so this also cleans up a state that create() left
        // half built, or one whose canvas was never needed.
        glDeleteFramebuffers(1, &canvas.framebuffer);
        glDeleteTextures(1, &canvas.texture);
        for (Layer& l : layers) {
            glDeleteFramebuffers(1, &l.framebuffer);
            glDeleteTextures(1, &l.texture);
        }
        for (auto& [id, t] : textures)
            glDeleteTextures(1, &t.texture);
        glDeleteTextures(1, &coverageTexture.texture);
        glDeleteTextures(1, &colorTexture.texture);
        glDeleteTextures(1, &blankTexture);
        glDeleteBuffers(1, &buffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vao);
        for (const auto& variants : programs)
            for (const Program& p : variants)
                glDeleteProgram(p.id);
    }

    // Sends what changed in an atlas page to its texture, all of it after the
    // page grew.
    static void upload(text::AtlasPage& page, AtlasTexture& t, GLenum unit) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        bool rgba = page.bytesPerPixel() == 4;
        GLenum format = rgba ? GL_RGBA : GL_RED;
        // Coverage rows are `w` bytes long without padding. Under GL's default alignment of 4, a
        // width that isn't a multiple of 4 would make each row start too late.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        auto pixels = page.pixels();
        int w = page.width(), h = page.height();
        std::size_t stride = std::size_t(w) * std::size_t(page.bytesPerPixel());
        // GL would read past the end if the page's buffer were shorter than its size says.
        // Returning before markUploaded leaves the changes pending for a later frame.
        if (stride * std::size_t(h) > pixels.size()) return;
        // The first upload and any change of size version allocate storage and send the whole
        // page; otherwise the changed rows are enough.
        if (!t.allocated || page.sizeVersion() != t.sizeVersion) {
            glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, w, h, 0, format,
                         GL_UNSIGNED_BYTE, pixels.data());
            t.allocated = true;
            t.sizeVersion = page.sizeVersion();
        } else if (auto rows = page.dirty(); !rows.empty()) {
            // The dirty range is held to the page's height, so that neither the source pointer nor
            // the target rows leave the page. Whole rows are sent, which keeps the source
            // contiguous: rows 8 to 12 start at 8 × stride and are 4 high.
            int from = std::clamp(rows.from, 0, h), to = std::clamp(rows.to, 0, h);
            if (to > from)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, w, to - from, format, GL_UNSIGNED_BYTE,
                                pixels.data() + std::size_t(from) * stride);
        }
        // Comes after the transfer, since it tells the page that the texture has its changes.
        page.markUploaded();
    }

    // The units match the sampler uniforms create() sets: uAtlas reads unit 0 and uColorAtlas unit
    // 2. Unit 1 is left to images and layers.
    void uploadAtlas() {
        upload(atlas.coverage(), coverageTexture, GL_TEXTURE0);
        upload(atlas.color(), colorTexture, GL_TEXTURE2);
    }

    // The texture of an image, uploaded on first use; 0 when it is not available.
    GLuint imageTexture(std::uint64_t id) {
        // A hit doesn't ask the source again, so new pixels under the same id stay unseen until
        // the texture has been released. Touching lastUsed is what keeps the texture from being
        // released.
        if (auto it = textures.find(id); it != textures.end()) {
            it->second.lastUsed = frame;
            return it->second.texture;
        }
        const Image* image = images ? images(id) : nullptr;
        // Refuses an empty image or one with fewer bytes than its size needs, which glTexImage2D
        // would read beyond. The failure isn't remembered, so the source is asked again at the
        // next draw and a late image appears once it is ready.
        if (image == nullptr || image->width <= 0 || image->height <= 0 ||
            image->rgba.size() < std::size_t(image->width) * std::size_t(image->height) * 4)
            return 0;
        // An image with a side beyond the GL limit is scaled down first. Quads address it by
        // texture coordinates from 0 to 1 in texture(), so the smaller copy fills the same box.
        Image upload = std::max(image->width, image->height) > maxTextureSize
                           ? premultiplied(downscale(*image, maxTextureSize))
                           : premultiplied(*image);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // Unit 1 is the images' unit; binding elsewhere would replace an atlas page that later
        // batches of this frame still read.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
        sampleClamped(GL_LINEAR);
        // Four-byte pixels make every row a multiple of 4, so this alignment adds no padding. It
        // is set again because upload() leaves 1 behind.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, upload.width, upload.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, upload.rgba.data());
        textures[id] = {texture, frame};
        return texture;
    }

    // The framebuffer of a layer depth (1 and up), sized to the window.
    GLuint layerFramebuffer(int depth, int width, int height) {
        // Growing may move the entries, so a reference to a Layer must not be kept across calls.
        if (layers.size() < std::size_t(depth)) layers.resize(std::size_t(depth));
        return sizedTarget(layers[std::size_t(depth - 1)], width, height);
    }

    // The target's framebuffer, its texture made `width` × `height` when it
    // is not.
    static GLuint sizedTarget(Layer& l, int width, int height) {
        // When the size already fits, no GL state is touched. Otherwise the framebuffer stays
        // bound and the texture's contents are undefined, so callers bind the returned name
        // themselves and clear before they draw.
        if (l.framebuffer != 0 && l.width == width && l.height == height) return l.framebuffer;
        if (l.framebuffer == 0) {
            glGenFramebuffers(1, &l.framebuffer);
            glGenTextures(1, &l.texture);
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, l.texture);
        sampleClamped(GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // The attachment is made again after each resize, while the framebuffer and texture names
        // stay the same for the life of the state.
        glBindFramebuffer(GL_FRAMEBUFFER, l.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.texture, 0);
        l.width = width;
        l.height = height;
        return l.framebuffer;
    }

    // Picks the program variant as well as the number of clips setClips sends, so the shader's
    // array size and the data agree. The cap keeps the index inside `programs`; clips past it are
    // not applied.
    static std::size_t clipsOf(const QuadBatch& batch) {
        return batch.clipped ? std::min<std::size_t>(batch.clipCount, kMaxRoundedClips) : 0;
    }

    // The program must be in use already, because glUniform4fv writes to the current one. Batches
    // name their clips as a range of the frame's list, from clipStart on.
    void setClips(const QuadFrame& frame, const QuadBatch& batch, const Program& program) {
        std::size_t n = clipsOf(batch);
        if (n == 0) return;
        GLfloat boxes[kMaxRoundedClips * 4] = {};
        GLfloat radii[kMaxRoundedClips * 4] = {};
        for (std::size_t i = 0; i < n; ++i) {
            const RoundedClip& c = frame.clips[batch.clipStart + i];
            const GLfloat box[4] = {c.x, c.y, c.w, c.h};
            std::copy(std::begin(box), std::end(box), boxes + i * 4);
            std::copy(std::begin(c.radii), std::end(c.radii), radii + i * 4);
        }
        glUniform4fv(program.clipBox, GLsizei(n), boxes);
        glUniform4fv(program.clipRadii, GLsizei(n), radii);
    }

    // Called at the end of a frame. A texture last used in frame 10 is kept through frame 309 and
    // freed in frame 310, when the difference reaches 300.
    void releaseIdleTextures() {
        std::erase_if(textures, [&](auto& entry) {
            if (frame - entry.second.lastUsed < kIdleFramesBeforeRelease) return false;
            glDeleteTextures(1, &entry.second.texture);
            return true;
        });
    }
};

// Needs a current GL context. If any program fails to build, the early return destroys `state`,
// whose destructor frees the programs linked until then.
Result<std::unique_ptr<GlRenderer>> GlRenderer::create(text::GlyphAtlas& atlas,
                                                       ImageSource images) {
    struct Source {
        Pipeline pipeline;
        const char* vertex;
        const char* fragment;
    };
    const Source sources[] = {
        {Pipeline::General, kVertexShader, kFragmentShader},
        {Pipeline::Fill, kFillVertexShader, kFillFragmentShader},
        {Pipeline::Glyph, kGlyphVertexShader, kGlyphFragmentShader},
        {Pipeline::ColorGlyph, kGlyphVertexShader, kColorGlyphFragmentShader},
        {Pipeline::Layer, kLayerVertexShader, kLayerFragmentShader},
        {Pipeline::Flat, kGlyphVertexShader, kFlatFragmentShader},
    };
    auto state = std::make_unique<State>(atlas, std::move(images));
    for (const Source& source : sources) {
        // Every variant is linked up front, so drawing can index the table freely and no frame
        // stops to compile.
        for (std::size_t clips = 0; clips <= kMaxRoundedClips; ++clips) {
            auto program = link(source.vertex, source.fragment, clips);
            if (!program) return std::unexpected(program.error());
            State::Program& p = state->programs[std::size_t(source.pipeline)][clips];
            p.id = *program;
            p.viewport = glGetUniformLocation(*program, "uViewport");
            p.clipBox = glGetUniformLocation(*program, "uClipBox");
            p.clipRadii = glGetUniformLocation(*program, "uClipRadii");
            // glUniform1i writes to the program in use. Samplers a pipeline lacks have location -1
            // and are skipped, which lets one set of calls serve all the pipelines.
            glUseProgram(*program);
            glUniform1i(glGetUniformLocation(*program, "uAtlas"), 0);
            glUniform1i(glGetUniformLocation(*program, "uImage"), 1);
            glUniform1i(glGetUniformLocation(*program, "uColorAtlas"), 2);
        }
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &state->maxTextureSize);
    // Keeps the limit usable for downscale() even if the query left it at 0.
    state->maxTextureSize = std::max(state->maxTextureSize, 64);

    glGenVertexArrays(1, &state->vao);
    // The vertex array has to be bound first: it records both the attribute layout and the index
    // buffer bound while it is current.
    glBindVertexArray(state->vao);
    glGenBuffers(1, &state->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, state->buffer);
    describeVertex();
    glGenBuffers(1, &state->indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->indexBuffer);

    // These textures have no storage yet; `allocated` is still false, so the first upload()
    // creates it at the page's size.
    for (GLuint* texture : {&state->coverageTexture.texture, &state->colorTexture.texture}) {
        glGenTextures(1, texture);
        glBindTexture(GL_TEXTURE_2D, *texture);
        sampleClamped(GL_NEAREST);
    }

    const std::uint8_t transparent[4] = {0, 0, 0, 0};
    glGenTextures(1, &state->blankTexture);
    glBindTexture(GL_TEXTURE_2D, state->blankTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

GlRenderer::GlRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlRenderer::~GlRenderer() = default;

// Call this when the context is already gone, before the renderer is destroyed; the destructor
// then makes no GL calls.
void GlRenderer::abandon() {
    state_->abandoned = true;
}

namespace {

// Whole pixels covering `r`, inside the target.
PixelRect covering(ui::Rect r, int width, int height) {
    // Rounding outwards takes in partly covered pixels: 10.4 to 20.2 becomes x 10, width 11. Both
    // ends are clamped to the target, so a rectangle wholly outside ends up with no width or no
    // height.
    int x0 = std::clamp(int(std::floor(r.x)), 0, width);
    int y0 = std::clamp(int(std::floor(r.y)), 0, height);
    int x1 = std::clamp(int(std::ceil(r.right())), 0, width);
    int y1 = std::clamp(int(std::ceil(r.bottom())), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Edges that merely touch don't count: 0 to 10 and 10 to 20 share no pixel, so they can remain
// separate limits.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

PixelRect around(const PixelRect& a, const PixelRect& b) {
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, bottom - t};
}

// Whole pixels covering the rectangles, inside the target, joined where
// widening made them overlap (a batch drawn twice over a pixel would blend
// twice).
const std::vector<PixelRect>& disjointCover(std::span<const ui::Rect> rects, int width, int height,
                                            std::vector<PixelRect>& out) {
    out.clear();
    for (const ui::Rect& r : rects) {
        PixelRect p = covering(r, width, height);
        if (p.empty()) continue;
        // A joined rectangle can reach one that was already passed, so the search starts again
        // after every join. With 0 to 10 and 20 to 30 kept on one row, adding 5 to 25 first gives
        // 0 to 25, and the new round turns that into 0 to 30. Each join removes an entry, so the
        // loop ends.
        for (auto it = out.begin(); it != out.end();) {
            if (overlap(*it, p)) {
                p = around(*it, p);
                out.erase(it);
                it = out.begin();
            } else {
                ++it;
            }
        }
        out.push_back(p);
    }
    return out;
}

// A null `b` stands for no limit. Rectangles that don't meet give a size of 0 rather than a
// negative one, which empty() can catch and glScissor would reject.
PixelRect meet(const PixelRect& a, const PixelRect* b) {
    if (!b) return a;
    int l = std::max(a.x, b->x), t = std::max(a.y, b->y);
    int r = std::min(a.x + a.w, b->x + b->w), bottom = std::min(a.y + a.h, b->y + b->h);
    return {l, t, std::max(0, r - l), std::max(0, bottom - t)};
}

}  // namespace

// Null limits mean a full redraw, whatever the framebuffer held before.
void GlRenderer::draw(const ui::DisplayList& list, int width, int height, ui::Color background) {
    render(list, width, height, background, nullptr);
}

// Draws into a canvas of its own and copies that to the caller's framebuffer, so only the damaged
// part has to be drawn even when the caller's framebuffer doesn't keep its contents between
// frames.
void GlRenderer::drawDamaged(const ui::DisplayList& list, int width, int height,
                             ui::Color background, ui::Rect damage) {
    State& s = *state_;
    width = std::max(width, 1);
    height = std::max(height, 1);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // Has to be worked out before sizedTarget, which changes the stored size, and before render,
    // which advances the frame. If draw() or redraw() ran in between, the frames differ: the
    // damage passed in now may not cover what changed then, so the canvas is painted whole.
    bool kept = s.canvas.framebuffer != 0 && s.canvas.width == width && s.canvas.height == height &&
                s.canvasFrame == s.frame;
    GLuint canvas = State::sizedTarget(s.canvas, width, height);
    // render() draws into whatever framebuffer is bound on entry, so binding the canvas here is
    // what redirects it.
    glBindFramebuffer(GL_FRAMEBUFFER, canvas);
    std::vector<PixelRect>& limits = s.limits;
    limits.assign(1, covering(damage, width, height));
    render(list, width, height, background, kept ? &limits : nullptr);
    // render() has advanced the frame, so this marks the canvas as holding the latest one.
    s.canvasFrame = s.frame;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
    // Blits obey the scissor test, which render() leaves disabled on every way out, so the whole
    // canvas is copied and not just the damage.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Points reading and drawing back at the caller's framebuffer; the blit had split them.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

// Repaints the damaged parts of the bound framebuffer and leaves the rest alone, so that
// framebuffer must still hold the previous picture at the same size.
void GlRenderer::redraw(const ui::DisplayList& list, int width, int height, ui::Color background,
                        std::span<const ui::Rect> damage) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    render(list, width, height, background, &disjointCover(damage, width, height, state_->limits));
}

// One frame: clear, turn the list into quads, upload atlas and buffers, then draw the batches in
// order. With `limits`, clears and draws stay inside those rectangles, which must not overlap;
// null paints everything.
void GlRenderer::render(const ui::DisplayList& list, int width, int height, ui::Color background,
                        const std::vector<PixelRect>* limits) {
    State& s = *state_;
    ++s.frame;
    lastDrawCalls_ = 0;
    // A size of 0 would make the vertex shaders divide by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);

    GLint boundFramebuffer = 0;
    // The caller's framebuffer is target 0 for this frame; it is remembered because layers bind
    // others on the way.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glViewport(0, 0, width, height);
    // Pixel rectangles count from the top and GL from the bottom: at height 600, y 10 and height
    // 20 give a GL y of 570.
    auto scissor = [&](const PixelRect& c) { glScissor(c.x, height - (c.y + c.h), c.w, c.h); };
    glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f,
                 background.a / 255.f);
    if (limits) {
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& limit : *limits) {
            scissor(limit);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else {
        // glClear obeys the scissor test, so one left on by the caller would leave part of the old
        // picture standing.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    // With no damage there is nothing to draw. The frame has been counted all the same, but idle
    // textures wait for a later one.
    if (limits && limits->empty()) return;

    // Runs before uploadAtlas, since it is handed the atlas and may add glyphs that the draws
    // below need in the texture.
    buildQuads(list, width, height, s.atlas, s.quads,
               limits ? std::span<const PixelRect>(*limits) : std::span<const PixelRect>());
    if (!s.quads.vertices.empty()) {
        // Uniforms belong to their program and outlast the frame, so every variant is told at
        // once, and only when the size changes.
        if (s.viewportWidth != width || s.viewportHeight != height) {
            for (const auto& variants : s.programs)
                for (const State::Program& p : variants) {
                    glUseProgram(p.id);
                    glUniform2f(p.viewport, float(width), float(height));
                }
            s.viewportWidth = width;
            s.viewportHeight = height;
        }
        // Null at first, because the program in use is unknown here; the first batch therefore
        // selects its own.
        const State::Program* program = nullptr;
        glBindVertexArray(s.vao);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The blend for premultiplied colour: the source is added whole and what lies below is
        // scaled by 1 - alpha. Every shader's output must be premultiplied, or edges and
        // translucent colours come out too bright.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        s.uploadAtlas();

        glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
        s.vertexCapacity =
            fill(GL_ARRAY_BUFFER, std::span<const QuadVertex>(s.quads.vertices), s.vertexCapacity);
        // The index buffer binding is part of the vertex array, so this has to follow
        // glBindVertexArray.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
        s.indexCapacity = fill(GL_ELEMENT_ARRAY_BUFFER,
                               std::span<const std::uint32_t>(s.quads.indexes), s.indexCapacity);

        glEnable(GL_SCISSOR_TEST);
        int target = 0;
        // Switches framebuffers when the depth changes. layerFramebuffer may make a texture and
        // bind it to unit 1, so call this before binding a batch's image or layer.
        auto bindTarget = [&](int t) {
            if (t == target) return;
            glBindFramebuffer(GL_FRAMEBUFFER, t == 0 ? GLuint(boundFramebuffer)
                                                     : s.layerFramebuffer(t, width, height));
            target = t;
        };
        std::size_t unflushed = 0;  // indexes drawn since the last flush
        // A limited redraw draws each batch once per limit it reaches into.
        const std::size_t passes = limits ? limits->size() : 1;
        // All passes of a batch finish before the next batch starts. That keeps the painting order
        // within each limit, and it means a layer's clears, which may wipe the whole target, are
        // done before anything is drawn into it.
        for (const QuadBatch& batch : s.quads.batches)
            for (std::size_t pass = 0; pass < passes; ++pass) {
                const PixelRect cut = meet(batch.scissor, limits ? &(*limits)[pass] : nullptr);
                if (batch.step == BatchStep::BeginLayer) {
                    // A layer outside this limit needs no clearing, since its contents are cut
                    // away by the same limit.
                    if (cut.empty()) continue;
                    bindTarget(batch.target);
                    glClearColor(0, 0, 0, 0);
                    // llvmpipe clears a whole target by tiles but draws a scissored
                    // clear pixel by pixel: a layer over most of the window clears all.
                    bool most = std::size_t(cut.w) * std::size_t(cut.h) * 2 >=
                                std::size_t(width) * std::size_t(height);
                    // In an 800 × 600 window a cut of 600 × 400 is exactly half, which counts as
                    // most, so the clear covers the whole layer. Pixels beyond the cut may be lost
                    // because the layer's content is drawn afterwards.
                    if (most) glDisable(GL_SCISSOR_TEST);
                    scissor(cut);
                    glClear(GL_COLOR_BUFFER_BIT);
                    if (most) glEnable(GL_SCISSOR_TEST);
                    continue;
                }
                if (batch.count == 0 || cut.empty()) continue;
                bindTarget(batch.target);
                if (batch.step == BatchStep::Compose) {
                    // The layer being composed is one deeper than the batch's target. Depth target
                    // + 1 is kept at index `target`, so no 1 is added here, and the texture read
                    // is never the one being drawn into.
                    GLuint layer = s.layers[std::size_t(batch.target)].texture;
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, layer);
                } else if (batch.image != 0) {
                    // An image not available yet draws nothing; the rest of its batch does.
                    GLuint texture = s.imageTexture(batch.image);
                    if (texture == 0) texture = s.blankTexture;
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, texture);
                }
                const State::Program* wanted =
                    &s.programs[std::size_t(batch.pipeline)][State::clipsOf(batch)];
                // Neighbouring batches often share a program, and then the switch is saved.
                if (wanted != program) {
                    program = wanted;
                    glUseProgram(program->id);
                }
                // Follows glUseProgram, as the uniforms go to the program in use, and is repeated
                // for each batch because a shared program still holds the clips of the one before.
                s.setClips(s.quads, batch, *program);
                scissor(cut);
                // Blending reads every pixel below; opaque boxes do without.
                if (batch.opaque) glDisable(GL_BLEND);
                // The last argument is a byte offset into the bound index buffer: first index 12
                // gives 48.
                glDrawElements(GL_TRIANGLES, GLsizei(batch.count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(batch.first * sizeof(std::uint32_t)));
                if (batch.opaque) glEnable(GL_BLEND);
                ++lastDrawCalls_;
                unflushed += batch.count;
                if (unflushed >= kFlushAfterIndexes) {
                    glFlush();
                    unflushed = 0;
                }
            }
        // Hands the caller's framebuffer back even when the last batch was drawn into a layer.
        bindTarget(0);
        glDisable(GL_SCISSOR_TEST);
    }
    // Comes after the draws, so a texture used in this frame has age 0 and survives.
    s.releaseIdleTextures();
}

}  // namespace tolva::platform::gfx
