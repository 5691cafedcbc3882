// Every geometry type and operation in one include, for code that draws.
#pragma once

#include "util/geometry/mat3.h"
#include "util/geometry/mat4.h"
#include "util/geometry/math2d.h"
#include "util/geometry/quat.h"
#include "util/geometry/vec2.h"
#include "util/geometry/vec3.h"
#include "util/geometry/vec4.h"
#include "util/geometry/vectorop.h"
