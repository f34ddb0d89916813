// Depth as seen from the sun.
#pass opaque
#cull off
#instancing

#vertex
void main() {
    gl_Position = hv_WorldToClip * ObjectToWorld() * vec4(in_Position, 1.0);
}

#fragment
void main() {
    hv_Target = vec4(1.0);
}
