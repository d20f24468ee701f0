/*
 * Builds a shader program from the vertex and fragment sources in the resource folder of its name,
 * then binds it once as a trial.
 */
#include "gui/Widgets/Bases/Painting/ShaderPrograms.h"

#include "gui/Widgets/Bases/Painting/VertexLayout.h"

namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

bool buildProgram(QOpenGLShaderProgram& program, const char* name, bool textured)
{
    const QString folder = QStringLiteral(":/corvane-gui/shaders/OpenGLWidget/") + QLatin1String(name);
    bool built = program.addShaderFromSourceFile(QOpenGLShader::Vertex, folder + QStringLiteral("/VertexShader.glsl"));
    // Called before built is tested, so the fragment shader is compiled even when the vertex
    // shader failed.
    built = program.addShaderFromSourceFile(QOpenGLShader::Fragment, folder + QStringLiteral("/FragmentShader.glsl"))
        && built;
    // Locations take effect at the next link, so they are set before it.
    program.bindAttributeLocation("aPosition", PositionLocation);
    if (textured) {
        program.bindAttributeLocation("aTextureCoords", TextureCoordsLocation);
    }
    built = built && program.link() && program.bind();
    if (built) {
        program.release();
    }
    return built;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
