// Debug lines in their vertex colours.
#pass transparent
#cull off

#vertex
out vec4 v_Color;

void main() {
    v_Color = in_Color;
    gl_Position = hv_WorldToClip * vec4(in_Position, 1.0);
}

#fragment
in vec4 v_Color;

void main() {
    hv_Target = v_Color;
}
