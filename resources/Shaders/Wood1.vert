// Wood1: a demonstration of a procedural material. The quad's corners arrive through the vertex
// attribute "Vertex"; the grain follows the drawing coordinates.
attribute vec4 Vertex;
uniform float time;
varying vec2 grain;

void main(void)
{
    grain = Vertex.xy / 40.0;
    gl_Position = gl_ModelViewProjectionMatrix * Vertex;
}
