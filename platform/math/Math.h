#pragma once
// Everything of the math layer at once.
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/math/Vector.h"
