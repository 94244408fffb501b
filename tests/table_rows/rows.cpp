// Table rows checked against their functions at compile time. Built with one CASE_...
// defined: CASE_AGREE must compile; each other case must not, and the compiler must
// name what differs.
#include "planar16/entry/operation_handler.hpp"

namespace planar16 {

void words_and_byte(Driver&, int16_t, uint16_t, uint8_t);
void corner_and_band(Driver&, Point16, BandOut);
uint8_t a_byte(const Driver&);

using P = Param;

#if defined(CASE_AGREE)
constexpr OperationInfo Rows[] = {
    operation<&words_and_byte>(0, "a", {{P::word, "x"}, {P::word, "n"}, {P::byte_in_word, "b"}}, 6, Result::none),
    operation<&corner_and_band>(1, "b", {{P::word, "x"}, {P::word, "y"}, {P::band_out, "band"}}, 8, Result::none),
    operation<&a_byte>(2, "c", {}, 0, Result::byte),
};
#elif defined(CASE_COUNT)  // the point's y is missing
constexpr OperationInfo kRow =
    operation<&corner_and_band>(1, "b", {{P::word, "x"}, {P::band_out, "band"}}, 6, Result::none);
#elif defined(CASE_KIND)  // a word where the function takes the low byte
constexpr OperationInfo kRow =
    operation<&words_and_byte>(0, "a", {{P::word, "x"}, {P::word, "n"}, {P::word, "b"}}, 6, Result::none);
#elif defined(CASE_OUTPUT)  // an input record where the function writes a band
constexpr OperationInfo kRow =
    operation<&corner_and_band>(1, "b", {{P::word, "x"}, {P::word, "y"}, {P::bitmap, "band"}}, 8, Result::none);
#elif defined(CASE_RESULT)  // AX where the function returns a byte in AL
constexpr OperationInfo kRow = operation<&a_byte>(2, "c", {}, 0, Result::word);
#elif defined(CASE_BYTES)
constexpr OperationInfo kRow =
    operation<&words_and_byte>(0, "a", {{P::word, "x"}, {P::word, "n"}, {P::byte_in_word, "b"}}, 8, Result::none);
#endif

}  // namespace planar16
