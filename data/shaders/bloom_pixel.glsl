/* First bloom pass: shrinks the tone-mapped picture to a quarter of its size and blurs it
   vertically (the first half of a separable Gaussian, sigma 3 output pixels). Only the excess
   brightness that tone mapping kept in alpha glows. invTexHeight is a quarter of a full-size
   row, so taps 16 * invTexHeight apart are one output pixel apart. An output pixel centre lies
   between two rows, and the two taps one column to either side of it lie between two columns,
   so linear filtering averages the whole 4-column band that the output pixel stands for. */
uniform sampler2D tex;
uniform float invTexHeight;
vec3 bright(vec2 uv)
{
    vec4 c = texture2D(tex, uv);
    return c.rgb * c.a;
}
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float column = abs(dFdx(uv.x)) * 0.25;
    float row = invTexHeight * 4.0;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int i = -6; i <= 6; ++i) {
        float w = exp(-float(i * i) / 18.0);
        float y = float(i) * 4.0 * row;
        sum += w * (bright(uv + vec2(-column, y)) + bright(uv + vec2(column, y)));
        total += 2.0 * w;
    }
    gl_FragColor = vec4(sum / total, 1.0);
}
