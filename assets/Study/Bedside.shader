// The bedside picker: each part drawn flat with its index ((part + 1) x 0.2 in the first
// channel) through "_BedsideProjection", the pick projection times the part's object-to-world
// matrix, into a tiny target around the pointer. Both faces draw, so open meshes count too.
@shader Study/Bedside
@property _BedsideProjection Matrix
@property _BedsideIndex Float 0
@common
uniform highp mat4 _BedsideProjection;
uniform highp float _BedsideIndex;

@pass Part
@tags LightMode=BedsidePart
@cull Off
@vertex
void main() {
    gl_Position = _BedsideProjection * vec4(a_Position, 1.0);
}
@fragment
out vec4 o_Color;
void main() {
    o_Color = vec4(_BedsideIndex, 0.0, 0.0, 1.0);
}
