#pragma once

// Maps "宋体" and "SimSun" to installed Song/Ming-style fonts so the Chinese texts render, in the
// window and in the records alike. Adding them again changes nothing.
void installFontSubstitutes();
