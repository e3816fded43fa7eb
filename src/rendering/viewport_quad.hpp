#pragma once

/// Draws one quad over the whole viewport with identity model-view and
/// projection matrices, texture coordinates from (0, 0) to (1, 1); both
/// matrices are put back and the matrix mode is left at model-view.
void draw_viewport_quad();
