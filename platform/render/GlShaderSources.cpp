#include "platform/render/GlShaderSources.h"

namespace kw {

// A mobile build swaps in "#version 300 es" and the precision line; the bodies stay the same.
const char* const GlShaderSources::PRELUDE_DESKTOP = "#version 330 core\nprecision highp float;\n";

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
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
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
    gl_Position = uViewProjection * world;
}
)";

const char* const GlShaderSources::MESH_FRAGMENT = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTexture;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamera;
uniform float uSpecular;
out vec4 fragColor;
void main() {
    // Texture rows arrive top first; uv v = 0 is the bottom of the picture.
    vec4 base = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        float lambert = max(dot(n, uToLight), 0.0);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        vec3 toEye = normalize(uCamera - vWorld);
        vec3 halfway = normalize(uToLight + toEye);
        float highlight = pow(max(dot(n, halfway), 0.0), 24.0) * uSpecular * smoothstep(0.0, 0.15, lambert);
        rgb = base.rgb * (ambient + uLightColor * lambert) + uLightColor * highlight;
    }
    fragColor = vec4(rgb + vEmission, base.a);
}
)";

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

const char* const GlShaderSources::SPRITE_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
}
)";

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
