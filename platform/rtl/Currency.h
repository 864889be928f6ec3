// Currency: a fixed-point amount held as a signed 64-bit count of ten-thousandths
// (four decimals), range about ±922 337 203 685 477.5807. Conversions from double
// multiply in extended precision and round to the nearest ten-thousandth, ties to
// even, as the FPU of the original did.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

namespace rtl {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency FromRaw(int64_t tenThousandths)
    {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Multiplied in extended precision and rounded half to even, as the original's
    // FPU did: -19.99975 (just above -19.99975 in binary) gives -19.9997.
    static Currency FromDouble(double value) { return FromRaw(std::llrint(static_cast<long double>(value) * Scale)); }
    static constexpr Currency FromInt(int64_t units) { return FromRaw(units * Scale); }

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }

    constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
    constexpr Currency operator-() const { return FromRaw(-raw_); }
    Currency& operator+=(Currency o)
    {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        raw_ -= o.raw_;
        return *this;
    }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t raw_ = 0;
};

}  // namespace rtl
