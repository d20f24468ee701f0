#pragma once

#include <QOpenGLShaderProgram>

// The painter's three shader programs (text, line, image), from the toolkit's resources.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

// Compiles and links the program of that name with its attributes at the painter's locations; false when any step
// fails (Qt has then printed the compiler's or linker's log).
bool buildProgram(QOpenGLShaderProgram& program, const char* name, bool textured);

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
