#pragma once
// A symbol list as the result output and the result boxes look variables up.

#include "boxes/ObjectBoxes.h"
#include "language/SymbolList.h"

namespace quorbel {

class TSymbolSource final : public IVariableSource {
public:
    explicit TSymbolSource(TRList& list) : list_(list) {}

    TLookup FindVariable(const TXString& name, TVariableRef& var) override {
        int n = 0;
        while (n < int(name.size()) && !name[size_t(n)].IsZero())
            ++n;
        TToken* t = list_.FindCells(name.data(), n);
        if (!t || t->IsFunction() || t->Kind == 0) return TLookup::Unknown;
        var.Value = t;
        var.Col = t->Col;
        var.Row = t->Row;
        var.Handle = t;
        return TLookup::Found;
    }

    // A value a box shows outlives the calculation's transient symbols.
    void MarkReferenced(const TVariableRef& var) override {
        if (var.Handle)
            const_cast<TToken*>(static_cast<const TToken*>(var.Handle))->Flags |= TF::Kept;
    }

private:
    TRList& list_;
};

} // namespace quorbel
