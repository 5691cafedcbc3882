/* One skin of the tunnel wall. "alpha" sets how bright a skin is (the inner skin, above 1,
   glows past 1 for the bloom) and how it covers: the inner skin is see-through where its
   texture is dark, so the outer skins show through its gaps; the others are opaque. Towards
   the far end every skin fades out, leaving the light at the end of the tunnel. */
uniform sampler2D tex;
uniform vec4 color;
uniform float alpha;

void main()
{
    vec4 t = texture2D(tex, gl_TexCoord[0].st);
    float fade = clamp(1.0 - gl_Color.r, 0.0, 1.0);
    float glow = dot(t.rgb, vec3(0.299, 0.587, 0.114));
    float cover = alpha > 1.0 ? clamp(glow * 2.5, 0.0, 1.0) : 1.0;
    gl_FragColor = vec4(t.rgb * color.rgb * alpha * 1.4, cover * sqrt(fade));
}
