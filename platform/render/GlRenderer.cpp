/*
 * Draws a RenderFrame with OpenGL. Init builds the programs, shared buffers and fallback textures
 * once, and meshes and textures then live in maps looked up by handle id. Render compiles the
 * frame into _frame, uploads its streams, refreshes the baked batches, and then draws the shadow
 * map, each camera and the overlay, all reading ranges of _frame. The passes share GL state, so
 * each sets what it needs and relies on a few things left by the one before. Everything here needs
 * the context that was current at creation.
 */
#include "platform/render/GlRenderer.h"

#include "platform/engine/Log.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlShaderSources.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kw {

namespace {

// With a buffer bound, GL reads the pointer argument of attribute and element calls as a byte
// offset into that buffer, which is what this cast produces.
const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Interleaved mesh vertex: position, normal, uv, colour.
constexpr int MESH_FLOATS = 12;

} // namespace

// Runs the fallible set-up outside the constructor. When Init fails, the half-built renderer is
// destroyed on return, so the destructor has to cope with any stage of Init having been reached.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    auto r = std::make_unique<GlRenderer>(CreateTag{});
    if (!r->Init(error)) return nullptr;
    return r;
}

// The steps depend on each other: the context must be current before the GL functions load, they
// must load before the version can be asked, and the version must fit before shaders compile. A
// failed step returns false at once and leaves its clean-up to the destructor.
bool GlRenderer::Init(std::string& error) {
    // Stored before the null check because the destructor compares it with the current context to
    // decide whether it may delete GL objects.
    _context = SDL_GL_GetCurrentContext();
    const char* logBatches = std::getenv("KERNELWORKS_LOG_BATCHES");
    // Unset, empty and exactly "0" mean off; any other value, even "false", means on. The baking
    // switch below follows the same rule.
    _logBatches = logBatches && *logBatches && std::strcmp(logBatches, "0") != 0;
    if (const char* noBaking = std::getenv("KERNELWORKS_NO_BAKING");
        noBaking && *noBaking && std::strcmp(noBaking, "0") != 0)
        SetBaking(false);
    if (_context == nullptr) {
        error = "no current OpenGL context: open an SdlWindow first, or run with --headless";
        return false;
    }
    if (!_gl.Load(error)) return false;
    GLint major = 0, minor = 0;
    _gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    _gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor fold into one number for the comparison: a 3.2 context gives 32 and is
    // refused against 33, a 4.6 context gives 46 and passes.
    if (major * 10 + minor < GlContext::MinimumVersion()) {
        error = std::string(GlContext::Name()) + " is needed, the context is " + std::to_string(major) + "." +
                std::to_string(minor);
        return false;
    }
    if (!BuildProgram(GlShaderSources::MESH_VERTEX, GlShaderSources::MESH_FRAGMENT, "mesh", _meshProgram,
                      error) ||
        !BuildProgram(GlShaderSources::SPRITE_VERTEX, GlShaderSources::SPRITE_FRAGMENT, "sprite",
                      _spriteProgram, error) ||
        !BuildProgram(GlShaderSources::PARTICLE_VERTEX, GlShaderSources::PARTICLE_FRAGMENT, "particle",
                      _particleProgram, error) ||
        !BuildProgram(GlShaderSources::SHADOW_VERTEX, GlShaderSources::SHADOW_FRAGMENT, "shadow",
                      _shadowProgram, error))
        return false;
    // glUniform acts on the program in use, so the mesh program is selected first. Its shadow
    // sampler goes to unit 1 because BuildProgram put the colour texture on unit 0, and two
    // sampler types may not share a unit in one draw.
    _gl.UseProgram(_meshProgram.id);
    _gl.Uniform1i(_meshProgram.shadowMap, 1);

    // All bits set is depth 1.0, the farthest value. Until DrawShadowMap gives the texture its
    // full size, this single texel passes each less-or-equal comparison, so the mesh shader has a
    // complete depth texture to sample that shadows nothing.
    const GLuint far = 0xffffffffu;
    _gl.GenTextures(1, &_shadowMap);
    _gl.BindTexture(GL_TEXTURE_2D, _shadowMap);
    _gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                   &far);
    // Linear filtering of a compared depth texture blends the four nearest comparisons: soft for free.
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // A magnified lookup needs the same blending as a minified one, or close shadows would show
    // hard texel edges.
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a lookup return the result of testing a reference depth against the
    // stored one: 1 where the reference is less than or equal, 0 where it lies behind. The setting
    // stays with the texture name when its storage is replaced later.
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    // Stands in wherever a batch has no usable texture. Multiplying by white changes nothing, so
    // one shader path can serve textured and plain drawing.
    const uint8_t white[4] = {255, 255, 255, 255};
    _gl.GenTextures(1, &_white);
    _gl.BindTexture(GL_TEXTURE_2D, _white);
    _gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minification filter expects mipmaps. This texture has a single level, so without
    // a filter that ignores them it would count as incomplete and would not sample as white.
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Has to exist before the first CreateMesh, which records this buffer's name in the mesh's
    // vertex array.
    _gl.GenBuffers(1, &_instanceBuffer);

    using Vertex = CompiledFrame::Vertex;
    _gl.GenVertexArrays(1, &_spriteVao);
    // While this vertex array is bound it records the element buffer binding and, for each
    // attribute pointer, the array buffer bound at that moment. Upload may later replace a
    // buffer's storage, but the name stays the same, so these pointers need no second setup.
    _gl.BindVertexArray(_spriteVao);
    _gl.GenBuffers(1, &_spriteVertices);
    _gl.GenBuffers(1, &_spriteIndices);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _spriteVertices);
    _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _spriteIndices);
    _gl.EnableVertexAttribArray(0);
    _gl.EnableVertexAttribArray(1);
    _gl.EnableVertexAttribArray(2);
    _gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, position)));
    _gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, uv)));
    _gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, color)));

    // One unit quad centred on the origin, ordered for a triangle strip: bottom left, bottom
    // right, top left, top right. All particles share it as attribute 0.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    _gl.GenVertexArrays(1, &_particleVao);
    _gl.BindVertexArray(_particleVao);
    _gl.GenBuffers(1, &_particleCorners);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _particleCorners);
    _gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    _gl.EnableVertexAttribArray(0);
    // Stride 0 means tightly packed, so each corner takes two floats.
    _gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    _gl.GenBuffers(1, &_particleBuffer);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    for (GLuint a : {1u, 2u}) {
        _gl.EnableVertexAttribArray(a);
        // Divisor 1 advances these attributes once per particle, while attribute 0 keeps stepping
        // through the four corners. The offsets set here are placeholders that DrawParticles
        // replaces for each batch.
        _gl.VertexAttribDivisor(a, 1);
        _gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(CompiledFrame::Particle), nullptr);
    }
    _gl.BindVertexArray(0);

    // Meshes wind clockwise seen from the front, in the world and so on screen.
    _gl.FrontFace(GL_CW);
    _gl.CullFace(GL_BACK);
    // Less-or-equal rather than less lets a surface drawn later at exactly the same depth still
    // show.
    _gl.DepthFunc(GL_LEQUAL);
    // Alpha gets its own factors so that coverage accumulates correctly. Drawing alpha 0.5 over an
    // opaque pixel gives 0.5 + 1 * 0.5 = 1; with the colour factors it would give 0.25 + 0.5 =
    // 0.75 and leave the target partly transparent.
    _gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Clears out any error raised during set-up, so that it is not blamed on the first mesh or
    // frame.
    CheckErrors("setup");
    Log::Message("render", Description());
    return true;
}

// Deletes what was created, however far Init came. The function pointer test covers a renderer
// whose GL functions never loaded.
GlRenderer::~GlRenderer() {
    // Without its context the objects are already gone, and GL calls would go nowhere good.
    if (_context == nullptr || SDL_GL_GetCurrentContext() != _context || _gl.DeleteBuffers == nullptr) return;
    for (auto& [id, m] : _meshes) {
        _gl.DeleteVertexArrays(1, &m.vao);
        _gl.DeleteBuffers(1, &m.vertexBuffer);
        _gl.DeleteBuffers(1, &m.indexBuffer);
    }
    for (auto& b : _baked) {
        _gl.DeleteVertexArrays(1, &b.vao);
        _gl.DeleteBuffers(1, &b.vertexBuffer);
        _gl.DeleteBuffers(1, &b.indexBuffer);
    }
    for (auto& [id, t] : _textures)
        _gl.DeleteTextures(1, &t.id);
    // A zero name means Init stopped before making that object, so it is skipped. The same holds
    // for the vertex arrays, textures, framebuffer and programs below; the framebuffer is also
    // zero when no frame ever needed shadows.
    for (GLuint b : {_instanceBuffer, _spriteVertices, _spriteIndices, _particleCorners, _particleBuffer})
        if (b) _gl.DeleteBuffers(1, &b);
    for (GLuint v : {_spriteVao, _particleVao})
        if (v) _gl.DeleteVertexArrays(1, &v);
    for (GLuint t : {_white, _shadowMap})
        if (t) _gl.DeleteTextures(1, &t);
    if (_shadowFbo) _gl.DeleteFramebuffers(1, &_shadowFbo);
    for (const Program* p : {&_meshProgram, &_spriteProgram, &_particleProgram, &_shadowProgram})
        if (p->id) _gl.DeleteProgram(p->id);
}

// Queries the driver on each call, so the context must be current. A string the driver does not
// return shows as "?" instead of building a std::string from null.
std::string GlRenderer::Description() const {
    auto str = [this](GLenum e) {
        const GLubyte* s = _gl.GetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return "OpenGL " + str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

// Compiles both stages, links them and looks up the uniforms. On failure error names the program
// and stage and carries the driver's log, cut to what fits in 2048 bytes.
bool GlRenderer::BuildProgram(const char* vertex, const char* fragment, const char* name, Program& out,
                              std::string& error) {
    auto compile = [&](GLenum type, const char* body) -> GLuint {
        GLuint s = _gl.CreateShader(type);
        // GLSL wants the version directive ahead of any other code, so the prelude is passed as
        // the first of two strings, which the compiler reads as one source. A null length array
        // means both end at their terminator.
        const char* parts[2] = {GlShaderSources::PRELUDE_DESKTOP, body};
        _gl.ShaderSource(s, 2, parts, nullptr);
        _gl.CompileShader(s);
        GLint ok = 0;
        _gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            _gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                    " shader does not compile: " + log;
            _gl.DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        // The vertex shader is not attached to any program yet, so it has to be deleted here by
        // hand.
        _gl.DeleteShader(vs);
        return false;
    }
    out.id = _gl.CreateProgram();
    _gl.AttachShader(out.id, vs);
    _gl.AttachShader(out.id, fs);
    _gl.LinkProgram(out.id);
    // An attached shader is only marked for deletion and lives until its program goes, so from
    // here on the program is the one object to look after.
    _gl.DeleteShader(vs);
    _gl.DeleteShader(fs);
    GLint ok = 0;
    _gl.GetProgramiv(out.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        _gl.GetProgramInfoLog(out.id, sizeof log, nullptr, log);
        error = std::string(name) + " program does not link: " + log;
        // The program that failed to link stays in out.id, and the destructor deletes it when
        // Create drops the renderer.
        return false;
    }
    // A name the program does not use yields -1, and GL silently ignores uniform calls on location
    // -1. That lets four different programs fill the same Program struct without a lookup list for
    // each.
    auto u = [&](const char* n) { return _gl.GetUniformLocation(out.id, n); };
    out.viewProjection = u("uViewProjection");
    out.view = u("uView");
    out.projection = u("uProjection");
    out.texture = u("uTexture");
    out.lit = u("uLit");
    out.toLight = u("uToLight");
    out.lightColor = u("uLightColor");
    out.sky = u("uSky");
    out.ground = u("uGround");
    out.camera = u("uCamera");
    out.specular = u("uSpecular");
    out.textured = u("uTextured");
    out.transparent = u("uTransparent");
    out.shadowMap = u("uShadowMap");
    out.shadowMatrix = u("uShadowMatrix");
    out.shadowNormalOffset = u("uShadowNormalOffset");
    out.shadowOn = u("uShadowOn");
    out.shadowStrength = u("uShadowStrength");
    out.shadowRadius = u("uShadowRadius");
    // Sets the colour sampler to unit 0, where BindTexture puts its textures. The value stays with
    // the program, so it need not be set again when drawing.
    _gl.UseProgram(out.id);
    _gl.Uniform1i(out.texture, 0);
    return true;
}

// Turns the mesh into one interleaved vertex buffer plus an index buffer, with a vertex array that
// also describes the instance attributes. Invalid data is logged and gives an empty handle before
// any GL object is made.
MeshHandle GlRenderer::CreateMesh(const MeshData& data) {
    std::string problem = data.Validate();
    if (!problem.empty()) {
        Log::Error("render", "CreateMesh: " + problem);
        return {};
    }
    // The caller's data is const, so missing normals are computed on a copy; src then points at
    // whichever version is complete, and the code below uses only src.
    MeshData withNormals;
    const MeshData* src = &data;
    if (data.normals.empty()) {
        withNormals = data;
        withNormals.RecalculateNormals();
        src = &withNormals;
    }
    std::vector<float> interleaved;
    interleaved.reserve(src->VertexCount() * MESH_FLOATS);
    for (size_t i = 0; i < src->VertexCount(); ++i) {
        Vector3 p = src->positions[i], n = src->normals[i];
        // Missing optional streams get neutral values, uv (0, 0) and white, so that each vertex
        // has the same 12 floats and one layout fits all meshes.
        Vector2 uv = src->uvs.empty() ? Vector2{} : src->uvs[i];
        Color c = src->colors.empty() ? Color::White() : src->colors[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    Mesh m;
    // The CPU copies stay with the mesh because UpdateBaked assembles its merged buffers from
    // them; the GL buffers are not read back.
    m.vertices = interleaved;
    m.indices = src->indices;
    m.indexCount = static_cast<GLsizei>(src->indices.size());
    m.triangles = static_cast<uint32_t>(src->TriangleCount());
    _gl.GenVertexArrays(1, &m.vao);
    _gl.BindVertexArray(m.vao);
    _gl.GenBuffers(1, &m.vertexBuffer);
    _gl.GenBuffers(1, &m.indexBuffer);
    _gl.BindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                   interleaved.data(), GL_STATIC_DRAW);
    _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(src->indices.size() * sizeof(uint32_t)),
                   src->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = MESH_FLOATS * sizeof(float);
    // Component counts of position, normal, uv and colour at locations 0 to 3. They add up to
    // MESH_FLOATS, and the running offset gives 0, 12, 24 and 32 bytes in a stride of 48.
    const GLint sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        _gl.EnableVertexAttribArray(a);
        _gl.VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, Offset(offset));
        offset += sizes[a] * sizeof(float);
    }
    // Per-instance model matrix, colour, emission and shine; pointed at each batch's slice when drawing.
    _gl.BindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // Locations 4 to 7 hold the four matrix columns, 8 the colour, 9 the emission and 10 the
    // shine. Divisor 1 advances them once per instance instead of once per vertex.
    for (GLuint a = 4; a < 11; ++a) {
        _gl.EnableVertexAttribArray(a);
        _gl.VertexAttribDivisor(a, 1);
    }
    BindInstances(0);
    // Unbinding keeps a later element buffer binding from being recorded in this mesh's vertex
    // array.
    _gl.BindVertexArray(0);
    CheckErrors("CreateMesh");
    // Meshes and textures draw ids from the same counter, and destroying one does not give its id
    // back. UpdateBaked relies on this when it treats an equal mesh id as unchanged geometry.
    uint32_t id = _nextId++;
    _meshes[id] = m;
    return {id};
}

// An unknown or already destroyed handle is ignored. Baked batches hold their own copy of the
// vertices, so they do not refer to the buffers deleted here.
void GlRenderer::DestroyMesh(MeshHandle mesh) {
    auto it = _meshes.find(mesh.id);
    if (it == _meshes.end()) return;
    _gl.DeleteVertexArrays(1, &it->second.vao);
    _gl.DeleteBuffers(1, &it->second.vertexBuffer);
    _gl.DeleteBuffers(1, &it->second.indexBuffer);
    _meshes.erase(it);
}

// Data that fails the check gives an empty handle. Otherwise the size and the mipmap choice are
// remembered, because later updates need both.
TextureHandle GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba, bool mipmaps) {
    if (!CheckTexture("CreateTexture", width, height, rgba)) return {};
    Texture t{0, width, height, mipmaps};
    _gl.GenTextures(1, &t.id);
    _gl.BindTexture(GL_TEXTURE_2D, t.id);
    // Tells GL that rows follow each other with no padding. This is context-wide state, so each
    // upload sets it again rather than trusting what ran before.
    _gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Without mipmaps the filter must not ask for them, or the texture would be incomplete and
    // sample as if it were missing.
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) _gl.GenerateMipmap(GL_TEXTURE_2D);
    CheckErrors("CreateTexture");
    uint32_t id = _nextId++;
    _textures[id] = t;
    return {id};
}

// Replaces the whole picture under the same handle. It does not check GL errors itself, so one
// raised here is reported by the next CheckErrors, under that caller's name.
bool GlRenderer::UpdateTexture(TextureHandle texture, int width, int height, const uint8_t* rgba) {
    auto it = _textures.find(texture.id);
    if (it == _textures.end()) {
        Log::Error("render", "UpdateTexture: unknown texture " + std::to_string(texture.id));
        return false;
    }
    if (!CheckTexture("UpdateTexture", width, height, rgba)) return false;
    Texture& t = it->second;
    _gl.BindTexture(GL_TEXTURE_2D, t.id);
    _gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An unchanged size reuses the existing storage. A new size allocates again under the same GL
    // name, so handles already given out keep working.
    if (t.width == width && t.height == height)
        _gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    else
        _gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The smaller levels are derived from level 0 and would still show the old picture at a
    // distance.
    if (t.mipmaps) _gl.GenerateMipmap(GL_TEXTURE_2D);
    // The stored size has to follow, since UpdateTextureRegion checks its rectangle against it.
    t.width = width;
    t.height = height;
    return true;
}

bool GlRenderer::UpdateTextureRegion(TextureHandle texture, int x, int y, int width, int height,
                                     const uint8_t* rgba) {
    auto it = _textures.find(texture.id);
    if (it == _textures.end()) {
        Log::Error("render", "UpdateTextureRegion: unknown texture " + std::to_string(texture.id));
        return false;
    }
    Texture& t = it->second;
    // The rectangle is checked against the texture's present size, which may have changed since
    // creation through UpdateTexture. A rectangle that fails leaves the texture as it was.
    if (!CheckRegion("UpdateTextureRegion", t.width, t.height, x, y, width, height, rgba)) return false;
    _gl.BindTexture(GL_TEXTURE_2D, t.id);
    _gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows arrive top first and are stored that way, so y counts from the top here too.
    _gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Even a small region rebuilds the full mipmap chain, so several small updates to a mipmapped
    // texture cost several rebuilds.
    if (t.mipmaps) _gl.GenerateMipmap(GL_TEXTURE_2D);
    return true;
}

void GlRenderer::DestroyTexture(TextureHandle texture) {
    auto it = _textures.find(texture.id);
    if (it == _textures.end()) return;
    _gl.DeleteTextures(1, &it->second.id);
    _textures.erase(it);
}

// Refills a streaming buffer and records its size in capacity. Empty data returns early and leaves
// the old contents, which no draw reads because the frame then has no batches for them.
void GlRenderer::Upload(GLuint buffer, size_t bytes, const void* data, size_t& capacity) {
    if (bytes == 0) return;
    _gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    // Growth is by at least half, so a slowly growing scene does not change the size each frame:
    // with capacity 1000, a need of 1100 gives 1500, and a need of 4000 gives 4000.
    if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
    // Orphaning the old storage lets the driver keep drawing last frame's data without a stall.
    _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    _gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Points attributes 4 to 10 of the bound vertex array at a batch's first instance. GL 3.3 has no
// draw call that takes a starting instance, so the offset goes into the pointers. The mesh's
// vertex array must be bound beforehand, or another one would be changed.
void GlRenderer::BindInstances(uint32_t firstInstance) {
    using Instance = CompiledFrame::Instance;
    // Instance is 26 floats, or 104 bytes, so firstInstance 3 starts at byte 312. The cast comes
    // first so that the product is computed as size_t.
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(Instance);
    _gl.BindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    for (GLuint k = 0; k < 4; ++k)
        _gl.VertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                Offset(base + offsetof(Instance, model) + k * 4 * sizeof(float)));
    _gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            Offset(base + offsetof(Instance, color)));
    _gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            Offset(base + offsetof(Instance, emission)));
    _gl.VertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            Offset(base + offsetof(Instance, shine)));
}

// Keeps one merged vertex and index buffer for each batch that has parts, so that the batch draws
// with a single plain call. Each vertex carries its mesh data followed by a copy of its instance's
// 26 floats. Buffers persist between frames and are rewritten only where the frame differs from
// what they hold.
void GlRenderer::UpdateBaked() {
    using Instance = CompiledFrame::Instance;
    // The copies below, and the byte comparison of instances, assume Instance is nothing but
    // floats with no padding, in the order of the attribute locations. Adding a field stops the
    // build here until the layouts are brought in line.
    static_assert(sizeof(Instance) == 26 * sizeof(float), "the baked stream copies instances as floats");
    constexpr int INSTANCE_FLOATS = sizeof(Instance) / sizeof(float);
    constexpr int BAKED_FLOATS = MESH_FLOATS + INSTANCE_FLOATS;
    // Batches without parts keep UINT32_MAX. DrawBatch looks up an entry only for a batch that has
    // parts, so the marker is not used as an index.
    _bakedOfBatch.assign(_frame.meshBatches.size(), UINT32_MAX);
    uint32_t slot = 0;
    for (uint32_t bi = 0; bi < _frame.meshBatches.size(); ++bi) {
        const auto& batch = _frame.meshBatches[bi];
        if (batch.parts.count == 0) continue;
        _bakedOfBatch[bi] = slot;
        // Slots are handed out by position among the baked batches, not by identity. If a new one
        // appears ahead of others, the later ones move up a slot, no longer match and are rebuilt.
        // A frame with fewer baked batches leaves the extra slots in place for reuse.
        if (slot == _baked.size()) {
            Baked b;
            _gl.GenVertexArrays(1, &b.vao);
            _gl.GenBuffers(1, &b.vertexBuffer);
            _gl.GenBuffers(1, &b.indexBuffer);
            _gl.BindVertexArray(b.vao);
            _gl.BindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
            _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
            const GLsizei stride = BAKED_FLOATS * sizeof(float);
            // The mesh's own attributes, then the instance's (the same locations as instanced, divisor 0).
            const GLint sizes[11] = {3, 3, 2, 4, 4, 4, 4, 4, 4, 4, 2};
            size_t offset = 0;
            for (GLuint a = 0; a < 11; ++a) {
                _gl.EnableVertexAttribArray(a);
                _gl.VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, Offset(offset));
                offset += sizes[a] * sizeof(float);
            }
            _baked.push_back(std::move(b));
        }
        // Taken after the push_back above, which may move the vector's elements and would leave an
        // earlier reference dangling.
        Baked& b = _baked[slot++];
        const auto* parts = &_frame.meshParts[batch.parts.first];
        const auto* inst = &_frame.instances[batch.firstInstance];
        // The sizes are compared before the loop reads b.parts[p], so the index stays in range. A
        // newly made slot has no parts and therefore always goes to the rebuild below.
        bool sameParts = b.parts.size() == batch.parts.count && b.instances.size() == batch.instanceCount;
        for (uint32_t p = 0; sameParts && p < batch.parts.count; ++p)
            sameParts =
                b.parts[p].mesh == parts[p].mesh && b.parts[p].instanceCount == parts[p].instanceCount;
        if (sameParts) {
            // The same meshes in the same order: rewrite the attributes of the instances that changed (the
            // parts that turn) and send the span between the first and the last of them.
            size_t lo = SIZE_MAX, hi = 0, vertex = 0;
            uint32_t k = 0;
            for (const auto& part : b.parts) {
                // Matching parts means each mesh is in the current frame, so the lookup finds it
                // even if other meshes were destroyed since the buffer was built.
                const size_t meshVertices = _meshes.at(part.mesh.id).vertices.size() / MESH_FLOATS;
                for (uint32_t n = 0; n < part.instanceCount; ++n, ++k, vertex += meshVertices) {
                    // A plain byte comparison: values that are equal but differ in bits, such as 0
                    // and -0, merely cost an extra rewrite. The loop header still advances k and
                    // vertex past a skipped instance.
                    if (std::memcmp(&b.instances[k], &inst[k], sizeof(Instance)) == 0) continue;
                    b.instances[k] = inst[k];
                    const auto* attributes = reinterpret_cast<const float*>(&inst[k]);
                    for (size_t v = vertex; v < vertex + meshVertices; ++v)
                        std::memcpy(&b.vertices[v * BAKED_FLOATS + MESH_FLOATS], attributes,
                                    sizeof(Instance));
                    lo = std::min(lo, vertex);
                    // Instances are visited in ascending order, so the last change sets the end.
                    // With two instances of a 24-vertex mesh and only the second changed, lo is 24
                    // and hi is 48, which uploads 3648 bytes from byte 3648.
                    hi = vertex + meshVertices;
                }
            }
            // When nothing changed, lo is still SIZE_MAX and hi 0, so no upload happens. Unchanged
            // instances between two changed ones are sent again, which is harmless because
            // b.vertices holds their current values.
            if (lo < hi) {
                _gl.BindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
                _gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(lo * BAKED_FLOATS * sizeof(float)),
                                  static_cast<GLsizeiptr>((hi - lo) * BAKED_FLOATS * sizeof(float)),
                                  &b.vertices[lo * BAKED_FLOATS]);
            }
            continue;
        }
        // The part list or its counts changed, so everything is rebuilt. These copies are what the
        // next frame is compared with; clear keeps the vectors' memory for the refill.
        b.parts.assign(parts, parts + batch.parts.count);
        b.instances.assign(inst, inst + batch.instanceCount);
        b.vertices.clear();
        b.indices.clear();
        for (const auto& part : b.parts) {
            const Mesh& mesh = _meshes.at(part.mesh.id); // the compiler dropped unknown meshes
            const size_t meshVertices = mesh.vertices.size() / MESH_FLOATS;
            for (uint32_t k = 0; k < part.instanceCount; ++k) {
                // Number of vertices already in the buffer, added to each index so that it refers
                // to this instance's copy. For the second instance of a 24-vertex mesh the base is
                // 24, and mesh index 5 becomes 29.
                const auto base = static_cast<uint32_t>(b.vertices.size() / BAKED_FLOATS);
                const auto* attributes =
                    reinterpret_cast<const float*>(&_frame.instances[part.firstInstance + k]);
                for (size_t v = 0; v < meshVertices; ++v) {
                    const float* mv = &mesh.vertices[v * MESH_FLOATS];
                    b.vertices.insert(b.vertices.end(), mv, mv + MESH_FLOATS);
                    b.vertices.insert(b.vertices.end(), attributes, attributes + INSTANCE_FLOATS);
                }
                for (uint32_t i : mesh.indices)
                    b.indices.push_back(base + i);
            }
        }
        b.indexCount = static_cast<GLsizei>(b.indices.size());
        // The element buffer upload below goes to whatever buffer the bound vertex array records,
        // so this batch's own array has to be bound first.
        _gl.BindVertexArray(b.vao);
        _gl.BindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
        _gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(float)),
                       b.vertices.data(), GL_DYNAMIC_DRAW);
        _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint32_t)),
                       b.indices.data(), GL_DYNAMIC_DRAW);
    }
    _gl.BindVertexArray(0);
}

// Issues the geometry of one mesh batch and nothing else: program, uniforms, textures and state
// belong to the caller, which lets the shadow pass and the camera passes share it. UpdateBaked
// must have run for the current frame.
void GlRenderer::DrawBatch(uint32_t bi) {
    const auto& batch = _frame.meshBatches[bi];
    if (batch.parts.count) {
        const Baked& b = _baked[_bakedOfBatch[bi]];
        // The instance data is already in the vertices, so no instance attributes need pointing
        // and the draw is not instanced.
        _gl.BindVertexArray(b.vao);
        _gl.DrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr);
        return;
    }
    const Mesh& mesh = _meshes.at(batch.mesh.id); // the compiler dropped unknown meshes
    _gl.BindVertexArray(mesh.vao);
    // The mesh's vertex array still holds the offsets of the last batch drawn with it, so they are
    // set anew for each draw.
    BindInstances(batch.firstInstance);
    _gl.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instanceCount));
}

// Puts the texture, or plain white, on unit 0. An empty handle is a normal request for no texture
// and stays silent; an unknown id is warned about once, since the insert succeeds only the first
// time.
void GlRenderer::BindTexture(TextureHandle texture) {
    GLuint id = _white;
    if (texture) {
        auto it = _textures.find(texture.id);
        if (it != _textures.end())
            id = it->second.id;
        else if (_warnedTextures.insert(texture.id).second)
            Log::Warning("render",
                         "unknown texture " + std::to_string(texture.id) + " drawn as plain colour");
    }
    _gl.ActiveTexture(GL_TEXTURE0);
    _gl.BindTexture(GL_TEXTURE_2D, id);
}

// Draws one frame into the window's framebuffer and leaves presenting it to the caller. Uploads
// come before all drawing because the passes read slices of the same buffers.
void GlRenderer::Render(const RenderFrame& frame) {
    int width = frame.width, height = frame.height;
    // A frame without a size of its own fills the window, measured in drawable pixels, which can
    // differ from window units on high-density displays.
    if (width <= 0 || height <= 0) SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &width, &height);
    // The callback gives the compiler each mesh's triangle count, and nullopt for an id not in the
    // map. That answer is what lets the drawing code look meshes up with at() and not expect a
    // miss.
    _compiler.Compile(
        frame, width, height,
        [this](MeshHandle h) -> std::optional<uint32_t> {
            auto it = _meshes.find(h.id);
            if (it == _meshes.end()) return std::nullopt;
            return it->second.triangles;
        },
        _frame);
    if (_logBatches) {
        const uint32_t calls = _frame.stats.drawCalls + _frame.stats.shadowDrawCalls;
        // The batches are logged only when the number of draw calls changes, so a steady scene
        // does not fill the log.
        if (calls != _loggedCalls) {
            _loggedCalls = calls;
            Log::Message("render", std::to_string(calls) + " draw calls:\n" + _frame.Describe());
        }
    }

    Upload(_instanceBuffer, _frame.instances.size() * sizeof(CompiledFrame::Instance),
           _frame.instances.data(), _instanceCapacity);
    Upload(_particleBuffer, _frame.particles.size() * sizeof(CompiledFrame::Particle),
           _frame.particles.data(), _particleCapacity);
    Upload(_spriteVertices, _frame.vertices.size() * sizeof(CompiledFrame::Vertex), _frame.vertices.data(),
           _spriteVertexCapacity);
    if (!_frame.indices.empty()) {
        // The element buffer binding belongs to the vertex array, so bind that first.
        _gl.BindVertexArray(_spriteVao);
        _gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _spriteIndices);
        size_t bytes = _frame.indices.size() * sizeof(uint32_t);
        // Grows by half like Upload, which cannot be used here because it binds to the array
        // buffer target.
        if (bytes > _spriteIndexCapacity)
            _spriteIndexCapacity = std::max(bytes, _spriteIndexCapacity * 3 / 2);
        _gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_spriteIndexCapacity), nullptr,
                       GL_STREAM_DRAW);
        _gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _frame.indices.data());
    }

    // Must come before the shadow pass, which already draws baked batches.
    UpdateBaked();
    // Remembered for DrawMeshBatches: if the map could not be drawn this frame, the mesh shader is
    // told not to use shadows.
    _shadowsDrawn = _frame.shadow.on && DrawShadowMap();
    // The shadow pass and the overlay switch this off, so it is turned on again here each frame.
    // With it on, a camera's clear stays inside its own rectangle.
    _gl.Enable(GL_SCISSOR_TEST);
    for (const auto& cam : _frame.cameras)
        DrawCamera(cam);
    DrawOverlay();
    _gl.BindVertexArray(0);
    CheckErrors("Render");
    ++_framesRendered;
}

// Renders the lit casters' depth from the light into the shadow map and returns false if the
// framebuffer cannot be used. The full-size map is allocated on the first call, so a program
// without shadows never pays for it.
bool GlRenderer::DrawShadowMap() {
    constexpr int SIZE = CompiledFrame::Shadow::MAP_SIZE;
    if (_shadowMapBroken) return false;
    if (!_shadowMapSized) {
        // Set before the outcome is known: the set-up is tried once, and after a failure
        // _shadowMapBroken makes later frames return early without logging again.
        _shadowMapSized = true;
        _gl.BindTexture(GL_TEXTURE_2D, _shadowMap);
        _gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SIZE, SIZE, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_INT, nullptr);
        _gl.GenFramebuffers(1, &_shadowFbo);
        _gl.BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
        _gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowMap, 0);
        // There is no colour attachment, so drawing and reading colour are switched off; otherwise
        // the framebuffer could be reported as incomplete.
        const GLenum none = GL_NONE;
        _gl.DrawBuffers(1, &none);
        _gl.ReadBuffer(GL_NONE);
        GLenum status = _gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        _gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(status));
            Log::Error("render", std::string("shadow map framebuffer incomplete (") + code +
                                     "): drawing without shadows");
            _shadowMapBroken = true;
            return false;
        }
    }
    const auto& shadow = _frame.shadow;
    _gl.BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    _gl.Viewport(0, 0, SIZE, SIZE);
    // A scissor rectangle left from a camera would limit both the clear and the drawing to part of
    // the map.
    _gl.Disable(GL_SCISSOR_TEST);
    _gl.Disable(GL_BLEND);
    _gl.Enable(GL_DEPTH_TEST);
    _gl.DepthMask(GL_TRUE);
    _gl.Clear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast, so open boards and single quads throw shadows too; the slope-scaled offset keeps
    // lit faces from shadowing themselves.
    _gl.Disable(GL_CULL_FACE);
    _gl.Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light by 1.5 times the polygon's depth slope plus 2 of
    // the smallest depth steps, so steep faces get the larger shift.
    _gl.PolygonOffset(1.5f, 2.0f);
    Matrix4x4 vp = shadow.projection * shadow.view;
    _gl.UseProgram(_shadowProgram.id);
    _gl.UniformMatrix4fv(_shadowProgram.viewProjection, 1, GL_FALSE, vp.m.data());
    for (uint32_t b = shadow.casters.first; b < shadow.casters.first + shadow.casters.count; ++b) {
        // Unlit batches cast no shadow. The caster range may contain them, so they are filtered
        // out here.
        if (_frame.meshBatches[b].lit) DrawBatch(b);
    }
    _gl.Disable(GL_POLYGON_OFFSET_FILL);
    // Returns to the window's framebuffer. The viewport keeps the map's size, and culling stays
    // off; each camera sets both for itself.
    _gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Draws one view in a fixed order: opaque meshes, lines, transparent meshes, world quads and
// particles. What blends comes after the opaque scene, so it mixes with finished pixels and is
// hidden by nearer solid surfaces.
void GlRenderer::DrawCamera(const CompiledFrame::Camera& cam) {
    auto [x, y, w, h] = cam.viewport;
    _gl.Viewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so this keeps the camera from wiping
    // what other cameras drew beside it.
    _gl.Scissor(x, y, w, h);
    _gl.DepthMask(GL_TRUE); // clearing depth obeys the mask
    if (cam.clear == CameraView::Clear::ColorAndDepth) {
        _gl.ClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
        _gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == CameraView::Clear::DepthOnly) {
        // Keeps the colours already drawn, so this camera's scene lands on top of them whatever
        // their depth. With any other clear mode nothing is erased and depth carries over as well.
        _gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    _gl.Enable(GL_DEPTH_TEST);

    _gl.Disable(GL_BLEND);
    _gl.Enable(GL_CULL_FACE);
    DrawMeshBatches(cam, cam.opaque);

    _gl.Enable(GL_BLEND);
    // Line quads have no dependable front side, so culling could drop some of them. Depth writes
    // are still on here, which lets lines hide transparent things behind them.
    _gl.Disable(GL_CULL_FACE);
    if (cam.lines.count) {
        Matrix4x4 vp = cam.projection * cam.view;
        _gl.UseProgram(_spriteProgram.id);
        _gl.UniformMatrix4fv(_spriteProgram.viewProjection, 1, GL_FALSE, vp.m.data());
        DrawSprites(cam.lines);
    }

    // Blended layers test depth against the opaque scene but do not write it.
    _gl.DepthMask(GL_FALSE);
    // Transparent meshes are closed by the same winding rule as opaque ones, so their back faces
    // are dropped and do not blend through the front.
    _gl.Enable(GL_CULL_FACE);
    DrawMeshBatches(cam, cam.transparent);
    _gl.Disable(GL_CULL_FACE);
    if (cam.worldQuads.count) {
        Matrix4x4 vp = cam.projection * cam.view;
        _gl.UseProgram(_spriteProgram.id);
        _gl.UniformMatrix4fv(_spriteProgram.viewProjection, 1, GL_FALSE, vp.m.data());
        DrawSprites(cam.worldQuads);
    }
    DrawParticles(cam);
    // Restored so that code running after this camera finds depth writes on.
    _gl.DepthMask(GL_TRUE);
}

// Sets the uniforms that hold for the whole range once, then only the texture and two flags for
// each batch. It leaves blending, culling and depth writes to DrawCamera, which calls it for both
// opaque and transparent ranges.
void GlRenderer::DrawMeshBatches(const CompiledFrame::Camera& cam, CompiledFrame::Range range) {
    if (range.count == 0) return;
    const Program& p = _meshProgram;
    const DirectionalLight& l = _frame.light;
    Matrix4x4 vp = cam.projection * cam.view;
    // The shader wants the direction towards the light, the reverse of the way it shines. A light
    // with no usable direction falls back to shining from straight above, so lighting does not
    // work with a zero vector.
    Vector3 toLight = (-l.direction).Normalized();
    if (toLight.SqrMagnitude() == 0) toLight = Vector3::Up();
    _gl.UseProgram(p.id);
    _gl.UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, vp.m.data());
    _gl.Uniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    _gl.Uniform3f(p.lightColor, l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity);
    _gl.Uniform3f(p.sky, l.skyAmbient.r, l.skyAmbient.g, l.skyAmbient.b);
    _gl.Uniform3f(p.ground, l.groundAmbient.r, l.groundAmbient.g, l.groundAmbient.b);
    _gl.Uniform3f(p.camera, cam.position.x, cam.position.y, cam.position.z);
    _gl.Uniform1f(p.specular, l.specular);
    const auto& shadow = _frame.shadow;
    Matrix4x4 shadowMatrix = shadow.projection * shadow.view;
    _gl.UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, shadowMatrix.m.data());
    _gl.Uniform1i(p.shadowOn, _shadowsDrawn ? 1 : 0);
    _gl.Uniform1f(p.shadowStrength, std::clamp(l.shadowStrength, 0.0f, 1.0f));
    // Softness is given in shadow map texels and divided into texture coordinates, so a softness
    // of 2 becomes 2 / MAP_SIZE. A negative value counts as 0.
    _gl.Uniform1f(p.shadowRadius, std::max(l.shadowSoftness, 0.0f) / CompiledFrame::Shadow::MAP_SIZE);
    // The wider the filter reaches, the further off a sloped surface its taps must start.
    _gl.Uniform1f(p.shadowNormalOffset, shadow.texelSize * (1.0f + std::max(l.shadowSoftness, 0.0f)));
    // Bound even when no shadows were drawn, because the shader's depth sampler still needs a
    // fitting texture. Unit 0 is made active again so that later texture binds do not replace the
    // shadow map.
    _gl.ActiveTexture(GL_TEXTURE1);
    _gl.BindTexture(GL_TEXTURE_2D, _shadowMap);
    _gl.ActiveTexture(GL_TEXTURE0);
    for (uint32_t b = range.first; b < range.first + range.count; ++b) {
        const auto& batch = _frame.meshBatches[b];
        BindTexture(batch.texture);
        _gl.Uniform1i(p.lit, batch.lit ? 1 : 0);
        _gl.Uniform1i(p.transparent, batch.transparent ? 1 : 0);
        DrawBatch(b);
    }
}

// Shared by lines, world quads and the overlay. The caller selects the sprite program and sets its
// matrix first; only the texture changes between batches here.
void GlRenderer::DrawSprites(CompiledFrame::Range range) {
    _gl.BindVertexArray(_spriteVao);
    for (uint32_t b = range.first; b < range.first + range.count; ++b) {
        const auto& batch = _frame.spriteBatches[b];
        BindTexture(batch.texture);
        // The offset is in bytes, so firstIndex 6 starts at byte 24. No base vertex is added: the
        // indices count from the start of the frame's whole vertex buffer.
        _gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                         Offset(batch.firstIndex * sizeof(uint32_t)));
    }
}

// Draws each batch as instances of the four-corner strip, so a particle costs one record in the
// buffer and no indices. View and projection go to the shader separately instead of multiplied
// together.
void GlRenderer::DrawParticles(const CompiledFrame::Camera& cam) {
    if (cam.particles.count == 0) return;
    using Particle = CompiledFrame::Particle;
    const Program& p = _particleProgram;
    _gl.UseProgram(p.id);
    _gl.UniformMatrix4fv(p.view, 1, GL_FALSE, cam.view.m.data());
    _gl.UniformMatrix4fv(p.projection, 1, GL_FALSE, cam.projection.m.data());
    _gl.BindVertexArray(_particleVao);
    // The attribute pointers set in the loop record whichever array buffer is bound, and texture
    // binds do not disturb it, so binding it once is enough.
    _gl.BindBuffer(GL_ARRAY_BUFFER, _particleBuffer);
    for (uint32_t b = cam.particles.first; b < cam.particles.first + cam.particles.count; ++b) {
        const auto& batch = _frame.particleBatches[b];
        // As with mesh instances, the batch's start goes into the attribute offsets because the
        // draw call cannot take it.
        size_t base = static_cast<size_t>(batch.first) * sizeof(Particle);
        _gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                                Offset(base + offsetof(Particle, position)));
        _gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                                Offset(base + offsetof(Particle, color)));
        BindTexture(batch.texture);
        _gl.Uniform1i(p.textured, batch.texture ? 1 : 0);
        _gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
    }
}

// Draws last and over the whole frame, with depth testing off, so it covers all cameras and its
// batches stack purely in the order they are drawn. Blend and scissor state are left changed; the
// next frame's passes set them again.
void GlRenderer::DrawOverlay() {
    if (_frame.overlay.count == 0) return;
    _gl.Disable(GL_SCISSOR_TEST);
    _gl.Disable(GL_DEPTH_TEST);
    _gl.Disable(GL_CULL_FACE);
    _gl.Enable(GL_BLEND);
    _gl.Viewport(0, 0, _frame.width, _frame.height);
    _gl.UseProgram(_spriteProgram.id);
    _gl.UniformMatrix4fv(_spriteProgram.viewProjection, 1, GL_FALSE, _frame.overlayProjection.m.data());
    DrawSprites(_frame.overlay);
}

// Copies the last rendered frame into out. Call it after Render and before the buffers are
// swapped, since a swap leaves the back buffer's contents undefined. If no frame was rendered, it
// logs an error and leaves out untouched.
bool GlRenderer::ReadPixels(Image& out) {
    if (_frame.width <= 0 || _frame.height <= 0) {
        Log::Error("render", "ReadPixels: no frame rendered yet");
        return false;
    }
    const int w = _frame.width, h = _frame.height;
    // Four bytes per pixel; the first cast makes the product size_t, so large frames do not
    // overflow int.
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    _gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    _gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    CheckErrors("ReadPixels");
    // GL's row 0 is the bottom; pictures start at the top. Screenshots are opaque whatever the
    // framebuffer's alpha ended up as.
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With a height of 4, GL's row 0 goes to picture row 3 and row 3 to row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[(h - 1 - y) * row], &raw[y * row], row);
    // Alpha is the fourth byte of each pixel, so the loop starts at 3 and steps by 4.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return true;
}

// GL keeps an error until it is asked for, so where names the check that found it, and the faulty
// call may lie in earlier code that has no check of its own.
void GlRenderer::CheckErrors(const char* where) {
    // Where asking for errors waits for the GPU (a browser's), only set-up and the first frame ask: a broken
    // state shows there, where it starts.
    if (!GlContext::ErrorsEveryFrame() && _framesRendered >= FRAMES_CHECKED_AT_START) return;
    // The loop runs until no error is left, even once the report limit is reached, so old errors
    // are not carried over to a later check. The limit counts over the renderer's whole life, not
    // per frame or per place.
    for (GLenum e = _gl.GetError(); e != GL_NO_ERROR; e = _gl.GetError()) {
        // A broken state repeats every frame; a few lines say enough.
        if (_errorReports < 10) {
            ++_errorReports;
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
            Log::Error("render", std::string("OpenGL error ") + code + " in " + where);
        }
    }
}

} // namespace kw
