// PaperObject's placement.
#include "demo/paperobject.h"

#include <GL/glew.h>

namespace demo {

void PaperObject::render(double localTime) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL applies the last of these calls to a vertex first, so scale and turn leave position
    // itself unaffected.
    glTranslatef(position.x, position.y, position.z);
    glRotatef(angle, 0, 0, 1);
    glScalef(scale, scale, scale);
    drawShape(localTime);
    glPopMatrix();
}

}  // namespace demo
