#include "tests/support/image_fixture.h"

#include "engine/cold_start.h"
#include "engine/system_image.h"

void ResetImageForTest() {
    ZeroSystemDataImage();
    ColdStartImage();
}
