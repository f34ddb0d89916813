/*
 * Shows animated texts on the HUD canvas from per-type stacks of reusable objects. The static Show
 * functions act on the one registered manager: they take a text from its stack, place it and add
 * it to the active list, which OnFrame steps once a frame. Integer hits go through a per-type sum
 * first, and OnFrame turns that sum into a text when its delay runs out. Coin, stunt and drift
 * scores instead keep one text each in a static slot and update it while it is on screen. A text
 * plays its stages by itself and, at the end, returns through Dispose, which also empties its
 * slot.
 */
#include "hud/texts/gameplay_text.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "hud/minimal_ui.h"
#include "progression/loot/custom_random.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

using Type = GameplayTextManager::Type;

constexpr engine::Vector2 ParkedPosition{-10000, -10000};

// Pooled texts wait far off screen rather than inactive, so taking one costs no start-up.
void Park(engine::SceneObject& text) {
    if (const auto rect = text.GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(ParkedPosition);
    else
        text.GetTransform().SetLocalPosition({ParkedPosition.x, ParkedPosition.y, 0});
}
constexpr float FirstWindow = 0.05f; ///< s in which hits sum into the first text
constexpr float NextWindow = 0.6f;   ///< s between two texts of one sum

// Other types are turned away by the string Showtext. Integer sums end in that same function, so a
// sum for, say, Drift is collected but produces no text.
bool ShownByShowtext(Type type) {
    return type == Type::DamageTakenText || type == Type::Healing || type == Type::DamageDealerText;
}

// Indexed by the enum's value, both for log messages and for the described names, so the order
// here must follow Type exactly.
constexpr std::string_view TypeNames[GameplayTextManager::TypeCount] = {"DefaultText",
                                                                        "DefaultTextIcon",
                                                                        "CoinCollectedText",
                                                                        "DamageTakenText",
                                                                        "PowerUpText",
                                                                        "DamageDealerText",
                                                                        "MultiplierEffectText",
                                                                        "LivesTaken",
                                                                        "KillingBlow",
                                                                        "Healing",
                                                                        "Stunt",
                                                                        "Drift",
                                                                        "LivesAquired",
                                                                        "PowerUpTextLeftTop",
                                                                        "PowerUpTextLeftBottom",
                                                                        "PowerUpTextRightTop",
                                                                        "PowerUpTextRightBottom"};

} // namespace

// The manager -----------------------------------------------------------------------------------------------------

void GameplayTextManager::OnCreate() {
    instance = *this;
    activeTexts.clear();
}

void GameplayTextManager::OnStart() {
    deltaTime = std::max(engine::Time::Delta(), 0.f);
    engine::Transform& parkHere = unusedContainer ? *unusedContainer : GetTransform();
    for (int i = 0; i < TypeCount; ++i) {
        const Type textType = static_cast<Type>(i);
        // The size is tested first so that a short list is not read past its end. A type without a
        // template is logged and skipped, and later requests for it get an empty reference from
        // MakeText.
        if (i >= static_cast<int>(templates.size()) || !templates[i]) {
            engine::LogError("prefabs length is less than types count");
            continue;
        }
        auto& pool = spawns[textType];
        // The pool size is read from the template itself. Its type field must match its place in
        // the list, because Dispose files a text under that field and not under the index it was
        // made from.
        const auto model = templates[i]->GetComponent<GameplayText>();
        const int count = model ? model->spawnsNumber : 0;
        for (int n = 0; n < count; ++n)
            if (const auto text = MakeText(textType, parkHere))
                pool.push(text);
    }
}

void GameplayTextManager::OnDestroy() {
    spawns.clear();
    cumulativeTexts.clear();
    activeTexts.clear();
    // These slots are static and would outlive the manager, so they are emptied along with its
    // lists.
    scoreText = stuntScoreText = driftScoreText = {};
    if (instance.Get() == this)
        instance = {};
}

engine::Ref<GameplayText> GameplayTextManager::MakeText(Type textType, engine::Transform& parent) {
    const auto index = static_cast<std::size_t>(textType);
    if (index >= templates.size() || !templates[index])
        return {};
    engine::Placement where;
    where.parent = &parent;
    where.active = true;
    // The copy starts active and is parked at once, so a new text stays out of view until a Show
    // function places it.
    engine::SceneObject& copy = engine::Instantiate(*templates[index], where);
    Park(copy);
    return copy.GetComponent<GameplayText>();
}

engine::Ref<GameplayText> GameplayTextManager::GetTextObject(Type textType) {
    engine::Ref<GameplayText> text;
    auto pool = spawns.find(textType);
    // Discards empty references, such as those of destroyed texts, until a usable one turns up or
    // the stack runs dry.
    while (pool != spawns.end() && !pool->second.empty() && !text) {
        text = pool->second.top();
        pool->second.pop();
    }
    // An exhausted pool grows instead of refusing. The extra text joins the stack when it is
    // disposed of, so the pool keeps the size of its busiest moment.
    if (!text)
        text = MakeText(textType, GetTransform());
    if (!text)
        return {};
    // Brought back under the manager because ResetAndDispose finds the manager by searching the
    // text's parents; under unusedContainer that search could fail.
    text->GetTransform().SetParent(&GetTransform(), engine::Keep::LocalPose);
    text->GetTransform().SetAsLastSibling();
    // Zero scale hides the text until its first step sets the scale from the curves, so it does
    // not flash up at the size of its last showing.
    text->GetTransform().SetLocalScale({0, 0, 0});
    return text;
}

void GameplayTextManager::Dispose(GameplayText& text) {
    const engine::Ref<GameplayText> ref(&text);
    // Called from inside OnFrame's loop when a text ends, so the active list shrinks while it is
    // being walked. Call this once per showing: a second push would let two showings share one
    // object.
    std::erase(activeTexts, ref);
    spawns[text.type].push(ref);
    // Emptying the slot makes the next score call take a new text instead of updating one that is
    // already parked.
    for (auto* single : {&scoreText, &stuntScoreText, &driftScoreText})
        if (single->Get() == &text)
            *single = {};
    text.GetTransform().SetParent(unusedContainer ? unusedContainer.Get() : &GetTransform(), engine::Keep::LocalPose);
    Park(text.Object());
}

void GameplayTextManager::Showtext(const std::string& text, Type textType, engine::Vector2 position,
                                   Customize customize) {
    if (MinimalUI() || !ShownByShowtext(textType))
        return;
    if (textType == Type::DamageDealerText && !damageDealtActive)
        return;
    if (!instance) {
        engine::LogInfo("GameplayManager doesn't exist");
        return;
    }
    const auto shown = instance->GetTextObject(textType);
    if (!shown)
        return;
    // The position comes first because AssignStages moves the text there. An empty string leaves
    // the label's present text alone, and customize runs last so that it can override what was
    // set.
    shown->startPos = position;
    shown->AssignStages();
    if (!text.empty())
        shown->SetText(text);
    if (customize)
        customize(*shown);
    // Being on this list is what gets the text its Animate call each frame.
    instance->activeTexts.push_back(shown);
}

void GameplayTextManager::Showtext(int value, Type textType, engine::Vector2 position, Customize customize) {
    if (!instance)
        return;
    // One buffer per type, made on first use and kept until the manager is destroyed. Hits of 30
    // and then 20 arriving 0.03 s later fall in the first window and come out as one text reading
    // 50.
    auto [entry, made] = instance->cumulativeTexts.try_emplace(textType);
    CumulativeText& buffer = entry->second;
    if (made) {
        buffer.position = position;
        buffer.fireDelay = FirstWindow;
        // The callback holds a reference to the buffer it is stored in. That works because a
        // std::map leaves its elements in place when others are added; a container that moves them
        // would break it. Value and position are read when it fires, not when it is made.
        buffer.onFire = [&buffer, textType, customize] {
            Showtext(TextUtils::NumberFormat(buffer.value), textType, buffer.position, customize);
        };
    }
    // A delay that has run out means the last burst is over, so this hit opens a new one at its
    // own position. While the delay is still running, the hit joins the sum and the earlier
    // position stands.
    if (buffer.fireDelay <= 0) {
        buffer.position = position;
        buffer.fireDelay = FirstWindow;
    }
    buffer.value += value;
}

void GameplayTextManager::CheckFireTime(CumulativeText& buffer) {
    buffer.fireDelay -= deltaTime;
    // With nothing collected the delay keeps falling below zero, which is how Showtext later
    // recognises a new burst. A sum that comes to exactly 0 is not shown.
    if (buffer.fireDelay < 0 && buffer.value != 0) {
        // Fires before the value is cleared, since the callback reads the sum from the buffer. The
        // longer delay then spaces out the texts of a lasting burst: hits during the next 0.6 s
        // wait for the following text.
        if (buffer.onFire)
            buffer.onFire();
        buffer.fireDelay = NextWindow;
        buffer.value = 0;
    }
}

void GameplayTextManager::ShowScoreText(int value, engine::Vector2 position, Customize customize) {
    if (!instance)
        return;
    // An empty slot means no coin text is on screen, so the sum starts afresh from this value
    // rather than adding to the previous run.
    if (!scoreText) {
        scoreText = instance->GetTextObject(Type::CoinCollectedText);
        if (!scoreText)
            return;
        scoreText->startPos = position;
        scoreText->AssignStages();
        score = value;
        scoreText->SetText(TextUtils::NumberFormat(score));
        if (customize)
            customize(*scoreText);
        instance->activeTexts.push_back(scoreText);
        scoreText->GetTransform().SetLocalScale({1, 1, 1});
        // Earlier pickups may have enlarged this pooled text, so it goes back to the factor saved
        // in OnCreate.
        scoreText->scaleFactor = scoreText->StartScaleFactor();
        return;
    }
    // Time is a share of the current stage. Winding back to the middle keeps the text on screen
    // while coins keep coming, without replaying its entrance.
    if (scoreText->Time() > 0.5f)
        scoreText->SetTime(0.5f);
    score += value;
    scoreText->SetText(TextUtils::NumberFormat(score));
    if (customize)
        customize(*scoreText);
    // Each further pickup enlarges the text a little, up to 1.5: from a factor of 1 the limit is
    // reached at the thirteenth. It also rises by 8 units, three pickups taking y from 100 to 124.
    // Both show at the next step.
    scoreText->scaleFactor = std::clamp(scoreText->scaleFactor + 0.04f, 0.1f, 1.5f);
    scoreText->startPos.y = std::clamp(scoreText->startPos.y + 8, -900.f, 900.f);
}

// Shared by the stunt and drift scores. Unlike the coin text it shows the value as given and adds
// nothing up, so callers pass the running total.
engine::Ref<GameplayText> GameplayTextManager::ShowSingle(engine::Ref<GameplayText>& slot, Type textType, int value,
                                                          engine::Vector2 position) {
    if (!instance)
        return {};
    if (!slot) {
        slot = instance->GetTextObject(textType);
        if (!slot)
            return {};
        slot->SetText(TextUtils::NumberFormat(value));
        // Listed before AssignStages because a text without stages disposes of itself there: that
        // takes it off the list and empties the slot, and the caller receives an empty reference.
        instance->activeTexts.push_back(slot);
        slot->startPos = position;
        slot->AssignStages();
    } else {
        slot->SetText(TextUtils::NumberFormat(value));
        // Winds back to a quarter of the stage, so regular updates hold the text on screen.
        if (slot->Time() > 0.25f)
            slot->SetTime(0.25f);
    }
    return slot;
}

void GameplayTextManager::ShowStuntScoreText(int value, engine::Vector2 position, Customize customize) {
    const auto text = ShowSingle(stuntScoreText, Type::Stunt, value, position);
    if (!text)
        return;
    // Recorded once a text is known to exist. It is not reset when the text ends, so
    // CurrentStuntScore goes on returning the last score shown.
    scoreCurrent = value;
    if (customize)
        customize(*text);
}

void GameplayTextManager::ShowDriftScoreText(int value, engine::Vector2 position, Customize customize) {
    const auto text = ShowSingle(driftScoreText, Type::Drift, value, position);
    if (!text)
        return;
    driftScoreCurrent = value;
    if (customize)
        customize(*text);
}

int GameplayTextManager::ActiveTextsCount() {
    return instance ? static_cast<int>(instance->activeTexts.size()) : 0;
}

void GameplayTextManager::OnFrame() {
    // Set first, because both the sums and the texts below read this value. The sums run before
    // the texts so that a text fired now gets its first step, and with it a visible scale, in the
    // same frame.
    deltaTime = engine::Time::Delta();
    for (auto& [textType, buffer] : cumulativeTexts)
        CheckFireTime(buffer);
    // A text that ends leaves the list at once; the one after it takes its slot and waits for the next frame.
    for (std::size_t i = 0; i < activeTexts.size(); ++i)
        if (const auto text = activeTexts[i])
            text->Animate();
}

void GameplayTextManager::Describe(engine::TypeBuilder<GameplayTextManager>& type) {
    type.Base<engine::Component>();
    type.Field("templates", &GameplayTextManager::templates);
    type.Field("unusedContainer", &GameplayTextManager::unusedContainer);
}

void Describe(engine::TypeBuilder<GameplayTextManager::Type>& type) {
    type.Name("GameplayTextManager.Type");
    for (int i = 0; i < GameplayTextManager::TypeCount; ++i)
        type.Value(std::string(TypeNames[i]), static_cast<GameplayTextManager::Type>(i));
}

// One text ---------------------------------------------------------------------------------------------------------

void GameplayText::OnCreate() {
    canvasGroup = GetComponent<engine::CanvasGroup>();
    startPos = Position();
    // Remembered because scaleFactor itself changes during play, when coin pickups enlarge the
    // text.
    startScaleFactor = scaleFactor;
}

void GameplayText::OnStart() {
    // Takes the duration of the stage in play instead of the first in the list, so a start that
    // comes after AssignStages agrees with what that call chose.
    if (const auto first = Current())
        curTimeActive = first->duration;
    if (label)
        defaultColor = label->GetColor();
}

const GameplayText::AnimationStage* GameplayText::Current() const {
    if (stages.empty())
        return nullptr;
    return &stages[static_cast<std::size_t>(std::clamp(animStage, 0, static_cast<int>(stages.size()) - 1))];
}

void GameplayText::AssignStages() {
    // Read before animStage is reset, so a reused text takes its offset range from the stage it
    // last played.
    const AnimationStage* previous = Current();
    const engine::Vector2 range = previous ? previous->randomizedOffsetRange : engine::Vector2(0);
    // Subtracting 0.5 centres the offset on the start: with a range of 40, a draw of 0.75 moves
    // the text by 10 and a draw of 0.25 by -10.
    randomizedOffset = {range.x * (CustomRandom::Float() - 0.5f), range.y * (CustomRandom::Float() - 0.5f)};
    SetPosition(startPos);
    // A random text draws its stage once; its later showings play the first stage.
    stage = 0;
    animStage = 0;
    time = 0;
    curTimeActive = stages.empty() ? 0 : stages[0].duration;
    // Time is 0 here, so an ordinary text just stays on its first stage. The call matters for a
    // random text, which draws its stage now, and for one without stages, which ends at once.
    NextStage();
}

void GameplayText::NextStage() {
    if (stages.empty()) {
        ResetAndDispose();
        return;
    }
    if (randomAnimation) {
        // A negative value means no stage has been drawn yet. A random text plays a single stage
        // and then ends, without moving on through the list.
        if (random < 0) {
            engine::Random draw;
            random = static_cast<int>(draw.NextBits() % stages.size());
            animStage = random;
            curTimeActive = stages[static_cast<std::size_t>(random)].duration;
        } else if (time > 1) {
            time = 0;
            ResetAndDispose();
        }
        return;
    }
    // A time of exactly 1 does not end the stage, so the curves can still be evaluated at their
    // end point.
    if (time <= 1)
        return;
    if (stage + 1 < static_cast<int>(stages.size())) {
        ++stage;
        animStage = stage;
        // The next stage carries on from where this one left the text.
        startPos = Position() - randomizedOffset;
        time = 0;
        curTimeActive = stages[static_cast<std::size_t>(stage)].duration;
    } else {
        time = 0;
        curTimeActive = stages[static_cast<std::size_t>(stage)].duration;
        ResetAndDispose();
    }
}

void GameplayText::ResetAndDispose() {
    // A text outside a manager has no pool to return to and is just deactivated.
    if (const auto manager = GetComponentInParent<GameplayTextManager>())
        manager->Dispose(*this);
    else
        Object().SetActive(false);
    // Raised after the text is back on top of its stack, so a listener that shows the same type at
    // once may be given this very object.
    OnFinished.Raise();
}

void GameplayText::Step(float delta, bool unscaled) {
    const AnimationStage* current = Current();
    if (!current) {
        ResetAndDispose();
        return;
    }
    // Travel is the end offset scaled by the curves: with a linear curve and an end of (0, 200), a
    // time of 0.25 gives (0, 50).
    const engine::Vector2 travel{current->posX_Multiplier.Evaluate(time) * current->relativeEndPosition.x,
                                 current->posY_Multiplier.Evaluate(time) * current->relativeEndPosition.y};
    engine::Vector2 at;
    if (unscaled && current->useAbsolutePosition) {
        // Pulls the start towards the canvas origin by a share that grows with time, and the
        // effect builds up from step to step. At time 1 the start is the origin, so
        // relativeEndPosition becomes an absolute target.
        startPos += (engine::Vector2(0) - startPos) * std::clamp(time, 0.f, 1.f);
        at = startPos + travel;
    } else if (unscaled) {
        at = travel;
    } else {
        // Each text moves from the spot it was shown at.
        at = startPos + randomizedOffset + travel;
    }
    SetPosition(at);
    GetTransform().SetLocalScale(
        {current->scaleX.Evaluate(time) * scaleFactor, current->scaleY.Evaluate(time) * scaleFactor, 0});
    // The curve counts half turns, so a value of 0.5 stands for 90 degrees.
    GetTransform().SetLocalEulerAngles({0, 0, current->rotation.Evaluate(time) * 180});
    if (canvasGroup)
        canvasGroup->SetAlpha(current->alpha.Evaluate(time));
    // Converts seconds into a share of the stage: 0.02 s of a 0.5 s stage adds 0.04. A stage
    // without a duration adds 2, which avoids the division by zero and ends it after one step.
    time += curTimeActive > 0 ? delta / curTimeActive : 2;
    // Comes last because it may dispose of the text and park it; setting the position after that
    // would bring it back into view.
    NextStage();
}

// Through the rectangle when there is one, so that a layout pass keeps the spot.
void GameplayText::SetPosition(engine::Vector2 at) {
    // Position reads by the same choice, so a value written here can be read back in the same
    // coordinates.
    if (const auto rect = GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(at);
    else
        GetTransform().SetLocalPosition({at.x, at.y, 0});
}

engine::Vector2 GameplayText::Position() const {
    if (const auto rect = GetComponent<engine::RectTransform>())
        return rect->AnchoredPosition();
    const engine::Vector3 at = GetTransform().LocalPosition();
    return {at.x, at.y};
}

void GameplayText::Animate() {
    Step(GameplayTextManager::DeltaTime(), false);
}

void GameplayText::AnimateIgnoreTimeScale() {
    // Independent of the manager's frame time; the caller drives it, one call per step. A 0.5 s
    // stage stands just under its end after 30 calls and moves on at the 31st.
    Step(0.01666f, true);
}

engine::Color GameplayText::Color() const {
    // Reads the label directly, so a missing one is not logged here, whereas the setters go
    // through Label() and log it. The fallback is white.
    return label ? label->GetColor() : defaultColor;
}

void GameplayText::SetColor(engine::Color colour) {
    if (const auto main = Label())
        main->SetColor(colour);
}

std::string GameplayText::Text() const {
    return label ? label->nonLocalizedText : std::string();
}

void GameplayText::SetText(std::string text) {
    if (const auto main = Label())
        main->SetTextDirectly(std::move(text));
}

void GameplayText::SetAdditionalText(std::string text) {
    if (const auto second = AdditionalLabel())
        second->SetTextDirectly(std::move(text));
}

engine::Ref<Velmoran::UI::Label> GameplayText::Label() const {
    // The type is used as an index into the names, so it must be one of the enum's values.
    if (!label)
        engine::LogError("Label null on text type: {}", TypeNames[static_cast<int>(type)]);
    return label;
}

engine::Ref<Velmoran::UI::Label> GameplayText::AdditionalLabel() const {
    if (!additionalLabel)
        engine::LogError("Additional Label null on text type: {}", TypeNames[static_cast<int>(type)]);
    return additionalLabel;
}

void GameplayText::SetTime(float value) {
    // Takes a share of the current stage, not seconds. Capped at 1, it cannot end the stage by
    // itself; the next step does that after drawing the end point.
    time = std::clamp(value, 0.f, 1.f);
}

void GameplayText::Describe(engine::TypeBuilder<GameplayText>& type) {
    type.Base<engine::Component>();
    type.Field("type", &GameplayText::type);
    type.Field("randomAnimation", &GameplayText::randomAnimation);
    type.Field("spawnsNumber", &GameplayText::spawnsNumber);
    type.Field("icon", &GameplayText::icon);
    type.Field("scaleFactor", &GameplayText::scaleFactor);
    // The described fields are the template's settings. Start position, time and stage index are
    // left out, as they are set anew for each showing.
    type.Field("stages", &GameplayText::stages);
    type.Field("label", &GameplayText::label);
    type.Field("additionalLabel", &GameplayText::additionalLabel);
}

void GameplayText::AnimationStage::Describe(engine::TypeBuilder<AnimationStage>& type) {
    type.Name("GameplayText.AnimationStage");
    // A stage built with the defaults has a duration of 0 and so lasts one step; its curves give
    // linear travel, no turn, and full scale and opacity.
    type.Field("duration", &AnimationStage::duration);
    type.Field("useAbsolutePosition", &AnimationStage::useAbsolutePosition);
    type.Field("relativeEndPosition", &AnimationStage::relativeEndPosition);
    type.Field("randomizedOffsetRange", &AnimationStage::randomizedOffsetRange);
    type.Field("posX_Multiplier", &AnimationStage::posX_Multiplier);
    type.Field("posY_Multiplier", &AnimationStage::posY_Multiplier);
    type.Field("rotation", &AnimationStage::rotation);
    type.Field("scaleX", &AnimationStage::scaleX);
    type.Field("scaleY", &AnimationStage::scaleY);
    type.Field("alpha", &AnimationStage::alpha);
}

} // namespace holdvane
