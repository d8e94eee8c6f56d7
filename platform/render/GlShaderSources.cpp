/*
 * Holds the GLSL text of four vertex and fragment pairs: lit meshes, the shadow depth pass,
 * sprites and camera-facing particles. The strings have no version line or default float
 * precision, so a prelude has to go in front of each before it compiles. Attribute locations are
 * fixed in the text; the mesh and shadow vertex shaders agree on theirs, so one vertex array can
 * feed both. Depth drawn by the shadow pair is what the mesh fragment shader later compares
 * against through uShadowMap. Within a pair, each input of the fragment shader needs an output of
 * the same name and type in the vertex shader, or linking fails.
 */
#include "platform/render/GlShaderSources.h"

namespace kw {

// PRELUDE_DESKTOP is in GlContext.cpp (or a platform's own), with the context it is written for.

const char* const GlShaderSources::MESH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec2 iShine;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec2 vShine;
out vec3 vShadow;
out float vUnlit;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Cofactor matrix: the inverse transpose up to scale, so non-uniform scale keeps normals right
    // without an inverse per vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vWorld = world.xyz;
    vNormal = cofactor * aNormal;
    vUv = aUv;
    vColor = aColor * iColor;
    vEmission = iEmission.rgb;
    vUnlit = iEmission.a;
    vShine = iShine;
    // Looking the map up a little off the surface keeps a face from shadowing itself (acne) without the
    // depth bias that detaches shadows from their casters.
    vec3 n = normalize(vNormal);
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

// Ambient light goes from uGround to uSky as the normal turns from down to up, and shadows leave
// it alone. Direct light loses only uShadowStrength of itself: at 0.5, full shadow keeps half,
// while the highlight vanishes entirely. Glossiness sets the highlight's exponent from 4 at 0 to
// 2048 at 1; 0.3 gives 2^4.7, about 26. Sunlit does no divide by w, so uShadowMatrix has to be
// affine, as for an orthographic light. The shadow sampler states highp because ES has no default
// precision for that type. Glass of alpha 0.3 seen head on gets 0.3 + 0.7 * 0.04 = 0.328 before
// the highlight, and becomes opaque edge on.
const char* const GlShaderSources::MESH_FRAGMENT = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec2 vShine;
in vec3 vShadow;
in float vUnlit; // 1 for unlit instances among lit ones in one draw
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uTransparent;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamera;
uniform float uSpecular;
uniform int uShadowOn;
uniform float uShadowStrength;
uniform float uShadowRadius; // in map uv
out vec4 fragColor;

// A disc of taps, each a filtered 2 x 2 depth comparison: the shadow's edge fades over a few texels.
const vec2 TAPS[12] = vec2[12](vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457),
                               vec2(-0.203, 0.621), vec2(0.962, -0.195), vec2(0.473, -0.480),
                               vec2(0.519, 0.767), vec2(0.185, -0.893), vec2(0.507, 0.064),
                               vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

// 1 in full sun, 0 wholly in shadow.
float Sunlit() {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow * 0.5 + 0.5;
    // Outside the map nothing casts.
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int i = 0; i < 12; ++i)
        sum += texture(uShadowMap, vec3(p.xy + TAPS[i] * uShadowRadius, p.z));
    return sum / 12.0;
}

void main() {
    // Texture rows arrive top first; uv v = 0 is the bottom of the picture.
    vec4 base = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    vec3 rgb = base.rgb;
    float alpha = base.a;
    if (uLit != 0 && vUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uCamera - vWorld);
        float lambert = max(dot(n, uToLight), 0.0);
        float sun = Sunlit();
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        vec3 halfway = normalize(uToLight + toEye);
        float exponent = exp2(2.0 + 9.0 * clamp(vShine.y, 0.0, 1.0));
        float highlight = pow(max(dot(n, halfway), 0.0), exponent) * vShine.x * uSpecular *
                          smoothstep(0.0, 0.15, lambert) * sun;
        float direct = lambert * (1.0 - uShadowStrength * (1.0 - sun));
        rgb = base.rgb * (ambient + uLightColor * direct) + uLightColor * highlight;
        if (uTransparent != 0) {
            // Glass: reflects more of the room the more sideways it is seen (Schlick's fresnel), and
            // that reflection and the sun's glint are opaque where the body colour is not.
            float facing = clamp(dot(n, toEye), 0.0, 1.0);
            float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
            vec3 r = reflect(-toEye, n);
            vec3 room = mix(uGround, uSky * 1.5 + 0.15, smoothstep(-0.4, 0.6, r.y));
            rgb = mix(rgb, room, fresnel);
            alpha = clamp(alpha + (1.0 - alpha) * fresnel + highlight, 0.0, 1.0);
        }
    }
    fragColor = vec4(rgb + vEmission, alpha);
}
)";

// Reads only the position, model columns and unlit flag, at the mesh shader's locations; moving
// one there means moving it here. The flag is expected to be equal across a triangle, so that all
// three corners land on the same outside point.
const char* const GlShaderSources::SHADOW_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    // Unlit instances baked among lit ones cast no shadow: outside the clip volume, their triangles go.
    if (iEmission.a > 0.5) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
)";

// Depth comes from the rasteriser, so there is no colour to output, but ES still requires a
// fragment stage to link the program.
const char* const GlShaderSources::SHADOW_FRAGMENT = R"(
void main() {}
)";

// There is no model matrix: positions must already be in the space uViewProjection starts from,
// which lets sprites in different places share a draw call. Location 1 is the uv here, not the
// normal as in the mesh shader, so the vertex layouts are not interchangeable.
const char* const GlShaderSources::SPRITE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The texture is sampled unconditionally, so a plain-coloured sprite needs a white one bound.
// Alphas multiply too: 0.5 on a 0.5 texel gives 0.25.
const char* const GlShaderSources::SPRITE_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
}
)";

// View and projection stay separate because the corner offset goes between them. Corners are
// expected to run from -0.5 to 0.5, which makes vUv cover 0 to 1 and w the full width: a size of
// 0.2 reaches 0.1 to each side.
const char* const GlShaderSources::PARTICLE_VERTEX = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    // Spread the corners in eye space so every particle faces the camera.
    vec4 eye = uView * vec4(iPositionSize.xyz, 1.0);
    eye.xy += aCorner * iPositionSize.w;
    vUv = aCorner + 0.5;
    vColor = iColor;
    gl_Position = uProjection * eye;
}
)";

// Branching on a uniform keeps the texture's implicit mip level well defined. The discard drops
// nearly invisible pixels, about half an 8-bit alpha step or less, so they cost no blending and
// write no depth.
const char* const GlShaderSources::PARTICLE_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uTextured != 0) {
        c *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    } else {
        c.a *= smoothstep(0.5, 0.3, length(vUv - 0.5));
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

} // namespace kw
