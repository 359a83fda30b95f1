#pragma once

// The theme operation of windows, title bands, the desktop and the input controls. Whoever passes a theme
// on casts to this interface and skips every object that does not implement it; a plain C++ interface
// (rather than a string looked up through the meta-object system) lets the compiler check the signature of
// every implementation.
class ThemeAware
{
public:
    virtual ~ThemeAware() = default;
    // nType is the value of ThemeType: 0 blue, 1 gray, 2 green, below 0 no matching theme.
    virtual void ThemeChange(int nType) = 0;

    // Calls ThemeChange on `object` if it implements it; an object that lacks it, or fails in it, is skipped
    // silently. True when the call was made and returned.
    template <class T> static bool pass(T* object, int nType)
    {
        auto* target = dynamic_cast<ThemeAware*>(object);
        if (!target)
            return false;
        try {
            target->ThemeChange(nType);
        } catch (...) {
            return false;
        }
        return true;
    }
};
