/*
 * Packs flags into integer words held by an observable property, which the data service supplies
 * and saves when it can. Binding picks the property and fits its words to the flag count before
 * flags are read or written. Reads and writes then share one range check, and a write publishes a
 * fresh copy of the words before asking for a save.
 */
#include "foundation/util/smart_bool_array.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "framework/core/core.h"

namespace Velmoran {

void SmartBoolArray::NewArray(int newCount, std::string newID, std::string container, bool forceClear) {
    if (newCount <= 0 || newID.empty()) {
        engine::LogError("Can't create array with ID {} /Count {}", newID, newCount);
        return;
    }
    // Another key is another stored array: the words of the one before must not carry over.
    const bool sameKey = masks && id == newID;
    id = std::move(newID);
    count = newCount;
    // An exact multiple gets a spare word: 30 flags take 1 word, 31 take 2.
    const std::size_t words = static_cast<std::size_t>(count / bitsPerWord) + 1;
    // Without the data service, or when the key holds a value of another type, the flags live for this run only and
    // the stored value is left as it is.
    auto stored = Core::Data ? Core::Data->GetProperty<Words>(id, std::make_shared<std::vector<std::int32_t>>(words, 0),
                                                              IDataService::ContainerKey(container))
                             : nullptr;
    if (stored) {
        masks = std::move(stored);
        kept = true;
    } else if (!sameKey) {
        // Reached for a new key only; under the same key the property in use stays, with its
        // flags.
        masks = std::make_shared<Property>(std::make_shared<std::vector<std::int32_t>>(words, 0));
        kept = false;
    }
    const Words& current = masks->Value();
    if (forceClear || !current) {
        masks->SetValue(std::make_shared<std::vector<std::int32_t>>(words, 0));
    } else if (current->size() != words) {
        auto resized = std::make_shared<std::vector<std::int32_t>>(*current);
        // Growing adds cleared flags, and shrinking drops whole words: going from 40 flags to 70
        // turns 2 words into 3.
        resized->resize(words, 0);
        masks->SetValue(std::move(resized));
    }
}

bool SmartBoolArray::InRange(int index) const {
    // The stored words may have been replaced by a shorter array since.
    if (index >= 0 && index < count && masks && masks->Value() &&
        static_cast<std::size_t>(index / bitsPerWord) < masks->Value()->size())
        return true;
    engine::LogError("Index out of range: {}", index);
    return false;
}

void SmartBoolArray::SetValue(int index, bool value) {
    if (!InRange(index))
        return;
    std::vector<std::int32_t>& words = *masks->Value();
    // Flag 40 is bit 9 of word 1, so its mask is 512.
    const auto bit = static_cast<std::uint32_t>(1) << (index % bitsPerWord);
    auto& word = words[static_cast<std::size_t>(index / bitsPerWord)];
    word = static_cast<std::int32_t>(value ? static_cast<std::uint32_t>(word) | bit
                                           : static_cast<std::uint32_t>(word) & ~bit);
    // The same pointer would compare equal and listeners would miss the change, hence the copy. It
    // goes in before the save, which is given only the id.
    masks->SetValue(std::make_shared<std::vector<std::int32_t>>(words));
    if (kept && Core::Data)
        Core::Data->SaveProperty(id);
}

bool SmartBoolArray::GetValue(int index) const {
    if (!InRange(index))
        return false;
    const std::vector<std::int32_t>& words = *masks->Value();
    const auto word = static_cast<std::uint32_t>(words[static_cast<std::size_t>(index / bitsPerWord)]);
    return (word >> (index % bitsPerWord) & 1) != 0;
}

void SmartBoolArray::Clear() {
    // Listeners hear one change per flag and can see the array partly cleared in between.
    for (int i = 0; i < count; ++i)
        SetValue(i, false);
}

bool SmartBoolArray::AreAllTrue() const {
    for (int i = 0; i < count; ++i)
        if (!GetValue(i))
            return false;
    return true;
}

bool SmartBoolArray::AreAllFalse() const {
    for (int i = 0; i < count; ++i)
        if (GetValue(i))
            return false;
    return true;
}

} // namespace Velmoran
