#pragma once
// GIF's LZW compression of palette indexes, emitting the same codes as
// giflib's EGifPutLine (a clear code first, a clear code whenever the table
// reaches code 4095) but with a table lookup that costs a fraction of
// giflib's, which spent most of a label's GIF time in its hash probes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bc {

// The code size GIF stores before the image data: the palette's bits, at
// least 2.
int gifMinCodeSize(int paletteBits);

// Appends the compressed image data to `out` as GIF sub-blocks: a length
// byte (1-255) followed by that many bytes. The minimum-code-size byte before
// and the empty block after them are not included.
void gifLzwBlocks(const uint8_t* indexes, size_t count, int minCodeSize, std::vector<uint8_t>& out);

} // namespace bc
