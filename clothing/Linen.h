#pragma once
// The towel and face cloth at the washstand.
namespace devezer {

class Linen {
public:
    Linen() = default;
    virtual ~Linen() = default;
    Linen(const Linen&) = delete;
    Linen& operator=(const Linen&) = delete;

    // Puts the towel back on its rail when it was moved, or always when force is set.
    virtual void Hang(bool force);

    bool Moved() const { return moved; }

protected:
    bool moved = false;  // the towel left its rail since it last hung there
};

}  // namespace devezer
