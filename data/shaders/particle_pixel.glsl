/* A soft round sprite tinted by its particle's colour: "intensity" brightens it past 1 so the
   bloom catches the swarm, "alpha" fades the whole swarm. */
uniform sampler2D tex;
uniform float intensity;
uniform float alpha;

void main()
{
    vec4 t = texture2D(tex, gl_TexCoord[0].st);
    gl_FragColor = vec4(t.rgb * gl_Color.rgb * intensity, t.a * alpha);
}
