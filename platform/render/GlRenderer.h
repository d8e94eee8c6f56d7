#pragma once
// Draws frames with OpenGL 3.3 core (ES 3.0 features only): instanced lit meshes, sprites, particles,
// overlay.
#include "platform/render/CompiledFrame.h"
#include "platform/render/FrameCompiler.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/IRenderer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kw {

class GlRenderer final : public IRenderer {
  public:
    // Needs the window's context to be current. Nothing, with error set, when there is no context,
    // it is older than 3.3 or a shader fails to build.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    // Frees GPU objects if the context that made them is still current; destroy before the window.
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    MeshHandle CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(int width, int height, const uint8_t* rgba, bool mipmaps = true) override;
    bool UpdateTexture(TextureHandle texture, int width, int height, const uint8_t* rgba) override;
    bool UpdateTextureRegion(TextureHandle texture, int x, int y, int width, int height,
                             const uint8_t* rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    // A frame without a size renders at the current drawable size.
    void Render(const RenderFrame& frame) override;
    bool ReadPixels(Image& out) override;
    const RenderStats& Stats() const override { return _frame.stats; }

    // Off: no batch of several meshes, every mesh its own draw call; for comparing pictures.
    void SetBaking(bool on) { _compiler.SetBaking(on); }

    // "OpenGL <version> (<renderer>)", for the log.
    std::string Description() const;

    // Use Create; the tag only lets make_unique reach the constructor.
    struct CreateTag {};
    explicit GlRenderer(CreateTag) {}

  private:
    struct Mesh {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        uint32_t triangles = 0;
        // Kept on the CPU for baking into batches of several meshes.
        std::vector<float> vertices; // interleaved, MESH_FLOATS each
        std::vector<uint32_t> indices;
    };
    // The vertex stream of one baked batch: every vertex carries its instance's attributes, so the mesh
    // shaders draw it unchanged. Rebuilt only when its parts or instances differ from the last frame.
    struct Baked {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        std::vector<CompiledFrame::MeshPart> parts; // mesh and count; the instance ranges are not compared
        std::vector<CompiledFrame::Instance> instances;
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
    };
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        bool mipmaps = true;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1, view = -1, projection = -1, texture = -1, lit = -1, toLight = -1,
              lightColor = -1, sky = -1, ground = -1, camera = -1, specular = -1, textured = -1,
              transparent = -1, shadowMap = -1, shadowMatrix = -1, shadowNormalOffset = -1, shadowOn = -1,
              shadowStrength = -1, shadowRadius = -1;
    };

    bool Init(std::string& error);
    bool BuildProgram(const char* vertex, const char* fragment, const char* name, Program& out,
                      std::string& error);
    void Upload(GLuint buffer, size_t bytes, const void* data, size_t& capacity);
    void BindInstances(uint32_t firstInstance);
    // Brings the stream of each baked batch of the frame up to date; _bakedOfBatch names its slot.
    void UpdateBaked();
    // Draws one mesh batch with the bound program: instanced, or its baked stream.
    void DrawBatch(uint32_t batch);
    void BindTexture(TextureHandle texture);
    // The depth pass into the shadow map; false when the map cannot be made (then nothing is shadowed).
    bool DrawShadowMap();
    void DrawCamera(const CompiledFrame::Camera& cam);
    void DrawMeshBatches(const CompiledFrame::Camera& cam, CompiledFrame::Range range);
    void DrawSprites(CompiledFrame::Range range);
    void DrawParticles(const CompiledFrame::Camera& cam);
    void DrawOverlay();
    void CheckErrors(const char* where);

    GlFunctions _gl;
    void* _context = nullptr;
    uint32_t _nextId = 1;
    std::unordered_map<uint32_t, Mesh> _meshes;
    std::unordered_map<uint32_t, Texture> _textures;
    std::vector<Baked> _baked;
    std::vector<uint32_t> _bakedOfBatch;
    std::unordered_set<uint32_t> _warnedTextures;
    Program _meshProgram, _spriteProgram, _particleProgram, _shadowProgram;
    // The light's depth map: a 1 x 1 stand-in until the first frame with shadows sizes it, so the mesh
    // program's shadow sampler always has a depth texture behind it.
    GLuint _shadowMap = 0, _shadowFbo = 0;
    bool _shadowMapSized = false, _shadowMapBroken = false, _shadowsDrawn = false;
    GLuint _white = 0;
    GLuint _instanceBuffer = 0, _spriteVao = 0, _spriteVertices = 0, _spriteIndices = 0;
    GLuint _particleVao = 0, _particleCorners = 0, _particleBuffer = 0;
    size_t _instanceCapacity = 0, _spriteVertexCapacity = 0, _spriteIndexCapacity = 0, _particleCapacity = 0;
    int _errorReports = 0;
    static constexpr int FRAMES_CHECKED_AT_START = 1;
    int _framesRendered = 0;
    // KERNELWORKS_LOG_BATCHES=1 logs the frame's draw calls whenever their number changes;
    // KERNELWORKS_NO_BAKING=1 draws every mesh on its own, to compare pictures.
    bool _logBatches = false;
    uint32_t _loggedCalls = UINT32_MAX;

    FrameCompiler _compiler;
    CompiledFrame _frame;
};

} // namespace kw
