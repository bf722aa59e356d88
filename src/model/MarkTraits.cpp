/*
 * Looks up the fixed properties of a mark kind in a constant table whose row number is the kind's
 * value. Because the lookup is a plain index, row order matters, and two compile-time checks guard
 * it.
 */
#include "model/MarkTraits.h"

#include <array>
#include <tuple>
#include <type_traits>

namespace pictova {

namespace {

using Kind = Annotation::Kind;
using F = MarkFill;
using H = MarkHandles;
using Hit = MarkHit;
using S = MarkSees;

// One row per kind, in the order of the enumeration.
//                kind            width  font   fill       handles          hit            freehand sees
constexpr std::array<MarkTraits, 15> kTable{{
    {Kind::arrow,     true,  false, F::none,   H::ends,        Hit::segment,  false, S::nothing},
    {Kind::line,      true,  false, F::none,   H::ends,        Hit::segment,  false, S::nothing},
    {Kind::rect,      true,  false, F::shape,  H::ends,        Hit::outline,  false, S::nothing},
    {Kind::ellipse,   true,  false, F::shape,  H::ends,        Hit::outline,  false, S::nothing},
    {Kind::highlight, false, false, F::none,   H::ends,        Hit::bounds,   false, S::nothing},
    {Kind::pen,       true,  false, F::none,   H::none,        Hit::polyline, true,  S::nothing},
    {Kind::text,      false, true,  F::bubble, H::textCorner,  Hit::bounds,   false, S::nothing},
    {Kind::step,      false, true,  F::none,   H::badgeCorner, Hit::bounds,   false, S::nothing},
    {Kind::blur,      false, false, F::none,   H::ends,        Hit::bounds,   false, S::nothing},
    {Kind::spotlight, false, false, F::none,   H::ends,        Hit::frame,    false, S::nothing},
    {Kind::magnify,   true,  false, F::none,   H::ends,        Hit::bounds,   false, S::all},
    {Kind::stamp,     false, false, F::none,   H::ends,        Hit::bounds,   false, S::nothing},
    {Kind::fill,      false, false, F::none,   H::none,        Hit::bounds,   false, S::below},
    {Kind::erase,     false, false, F::none,   H::none,        Hit::bounds,   true,  S::nothing},
    {Kind::patch,     false, false, F::none,   H::none,        Hit::bounds,   false, S::nothing},
}};

// Compares each row's kind with its position, so swapping two rows stops the build instead of
// giving a kind another's traits.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (std::size_t(kTable[i].kind) != i) return false;
    return true;
}
static_assert(inOrder(), "one row per kind, in the order of the enumeration");
// The order check cannot notice a kind added at the end of the enumeration without a row; this
// comparison does, provided allKinds() lists it. Only the type of allKinds() is used, stripped of
// any reference, which tuple_size does not take.
static_assert(kTable.size() == std::tuple_size_v<std::remove_cvref_t<decltype(Annotation::allKinds())>>,
              "a row for every kind");

}  // namespace

// There is no range check, so kind must be one of the enumerators. The reference points into
// static storage and stays valid.
const MarkTraits& traitsOf(Annotation::Kind kind) { return kTable[std::size_t(kind)]; }

}  // namespace pictova
