#pragma once

// A control drawn as a label or a picture that acts as a button: assistive tools and automation press it
// through its accessible interface as the mouse and the keyboard do.
class Pressable
{
public:
    virtual ~Pressable() = default;
    virtual void click() = 0;
};
