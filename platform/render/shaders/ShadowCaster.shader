// Depth only, for shadow maps of materials without a ShadowCaster pass of their own.
@shader Shadow Caster
@pass ShadowCaster
@tags LightMode=ShadowCaster
@colormask 0
@vertex
void main() { gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position)); }
@fragment
void main() {}
