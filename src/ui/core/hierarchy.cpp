/*
 * Keeps the windows of the UI by key, together with three ordered lists over them: the visible
 * ones in drawing order, the focus stack and the history. Requests to show or hide become tasks of
 * a worker, and each task ends through the callbacks it adds to its call's arguments. As a call
 * proceeds, windows report back here, which reorders the lists, raises the events and moves focus
 * to the next window. Focus stack and history grow upwards, the last entry being the top, and both
 * place a window by its hierarchy power. Entries are weak in effect, so code that dereferences
 * them directly first sweeps out the dead ones.
 */
#include "ui/core/hierarchy.h"

#include "engine/reflect/type_info.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

namespace Velmoran::UI {

namespace {
std::string KeyOf(const Window* window) {
    return window ? window->Key() : std::string("null");
}
} // namespace

// Tasks.

UITask::UITask(UIElement& target) : targetElement(&target) {}

bool UITask::Targets(const UIElement& element) const {
    return targetElement.Get() == &element;
}

// The types must match exactly, so a show and a hide of one element differ. The call arguments are
// not compared: two shows of the same element count as the same even with different options or
// callbacks.
bool UITask::IsTheSameAs(const Task& other) const {
    const auto* task = dynamic_cast<const UITask*>(&other);
    return task && typeid(*task) == typeid(*this) && task->targetElement.Get() == targetElement.Get();
}

// A show and a hide of the same element undo each other; the mirror of this rule is in the hide
// task.
bool UIShowElementTask::WouldCancel(const Task& other) const {
    const auto* hide = dynamic_cast<const UIHideElementTask*>(&other);
    return hide && hide->targetElement.Get() == targetElement.Get();
}

bool UIHideElementTask::WouldCancel(const Task& other) const {
    const auto* show = dynamic_cast<const UIShowElementTask*>(&other);
    return show && show->targetElement.Get() == targetElement.Get();
}

namespace {
// Shared body of both tasks. Success and failure are hooked to the arguments before the target is
// called, because the call may finish inside `invoke` and each callback list is emptied when it
// runs; a hook added later would miss it.
template <class TaskType, class Args>
void ExecuteOn(TaskType& task, const Args& args, void (UIElement::*invoke)(Args)) {
    task.CurrentState = Worker::Task::State::Running;
    // The call may end after the worker has let go of its task, when that was aborted.
    const std::weak_ptr<UITask> weak = task.weak_from_this();
    // `IsFinished` keeps a task that was ended some other way, such as by an abort, from being
    // completed a second time.
    args->AddSuccess([weak] {
        if (const auto alive = weak.lock(); alive && !alive->IsFinished())
            alive->Success();
    });
    args->AddFail([weak] {
        if (const auto alive = weak.lock(); alive && !alive->IsFinished())
            alive->Fail();
    });
    UIElement* target = task.targetElement.Get();
    if (!target) {
        args->Terminate();
        return;
    }
    // A call ended before its turn came has no callbacks left to run, so the queue must not wait for them.
    if (args->IsTerminated) {
        task.Fail();
        return;
    }
    (target->*invoke)(args);
}
} // namespace

void UIShowElementTask::Execute() {
    ExecuteOn(*this, args, &UIElement::InvokeShow);
}

void UIHideElementTask::Execute() {
    ExecuteOn(*this, args, &UIElement::InvokeHide);
}

// Hierarchy.

Hierarchy::Hierarchy() {
    // `Lock` and `Unlock` only move the semaphore and handle the focused modal window; disabling
    // and enabling the visible windows happens through these two handlers.
    modalWindowsSemaphore.Locked.Add(this, &Hierarchy::OnModalLock);
    modalWindowsSemaphore.Unlocked.Add(this, &Hierarchy::OnModalUnlock);
    engine::Scenes::Unloaded.Add(this, &Hierarchy::OnSceneUnloaded);
}

Hierarchy::~Hierarchy() {
    // Routines still running hold tasks whose completions point into them; none may outlive the queue.
    CommandWorker.ClearTasks();
}

// An entry already under this key is replaced without notice. Duplicates are turned down by
// `IsValidWindowKey`, which has to be asked first.
void Hierarchy::AddWindow(Window& window) {
    window.KeyChanged.Add(this, &Hierarchy::OnWindowKeyChanged);
    windows.insert_or_assign(window.Key(), engine::Ref<Window>(&window));
}

// A key whose window has since been destroyed counts as free, so it can be registered again. Both
// refusals are logged.
bool Hierarchy::IsValidWindowKey(const std::string& key) const {
    if (key.empty()) {
        Log::Error("[ui] A window key is null or empty.");
        return false;
    }
    if (const auto found = windows.find(key); found != windows.end() && found->second) {
        Log::Error(fmt::format("[ui] A window with key {} is already registered in hierarchy.", key));
        return false;
    }
    return true;
}

void Hierarchy::OnWindowKeyChanged(const std::string& oldKey, const std::string& newKey) {
    const auto found = windows.find(oldKey);
    if (found == windows.end())
        return;
    // Copied before the erase, which destroys the map's entry. Erasing first also keeps a rename
    // to the same key working.
    const engine::Ref<Window> window = found->second;
    windows.erase(found);
    windows.insert_or_assign(newKey, window);
}

// Null both for an unknown key and for an entry whose window is gone.
Window* Hierarchy::GetWindow(std::string_view key) const {
    const auto found = windows.find(std::string(key));
    return found == windows.end() ? nullptr : found->second.Get();
}

// A list of its own, so callers may register or remove windows while walking it.
std::vector<Window*> Hierarchy::GetWindows() const {
    std::vector<Window*> all;
    for (const auto& [key, window] : windows)
        if (Window* alive = window.Get())
            all.push_back(alive);
    return all;
}

std::vector<Window*> Hierarchy::GetWindows(const engine::TypeInfo& type) const {
    std::vector<Window*> matching;
    for (Window* window : GetWindows())
        if (window->GetType().Is(type))
            matching.push_back(window);
    return matching;
}

// Takes a window out for good, without a hide transition. It leaves the lists and the registry
// first, so that whatever runs during the later steps no longer finds it by key or as the focused
// window. An unknown key is ignored.
void Hierarchy::RemoveWindow(const std::string& key) {
    const auto found = windows.find(key);
    if (found == windows.end())
        return;
    const engine::Ref<Window> entry = found->second;
    Window* window = entry.Get();
    if (window)
        InternalDrop(*window);
    windows.erase(found);
    // The flag is cleared before the release so that one window gives back its lock once. The
    // window has already left the focus stack, so `Unlock` enables the modal window beneath it and
    // not this one.
    if (auto* modal = dynamic_cast<ModalWindow*>(window); modal && modal->holdsModalLock) {
        modal->holdsModalLock = false;
        Unlock();
    }
    if (window) {
        window->KeyChanged.Remove(this, &Hierarchy::OnWindowKeyChanged);
        window->TryDeinitialize();
    }
    CommandWorker.RemoveTask([&](const UITask& task) { return !task.targetElement || task.Targets(*window); });
    // The running task is ended after the waiting ones are gone, so a worker that moves on finds
    // no further task for this window.
    if (const auto& current = CommandWorker.CurrentTask(); current && window && current->Targets(*window))
        current->Abort();
    if (window) {
        RemoveWindowInternal(*window);
        window->SetParentHierarchy(nullptr);
    }
    // Leaving the focus stack above was silent, so the window now on top has not been told that it
    // has the focus.
    RefocusTop();
}

void Hierarchy::RegisterTask(std::shared_ptr<UITask> task) {
    CommandWorker.RegisterTask(std::move(task));
}

void Hierarchy::CreateShowRequest(UIElement& element, ShowArgs args) {
    RegisterTask(std::make_shared<UIShowElementTask>(element, std::move(args)));
}

void Hierarchy::CreateHideRequest(UIElement& element, HideArgs args) {
    RegisterTask(std::make_shared<UIHideElementTask>(element, std::move(args)));
}

// Only show tasks are removed; a hide waiting for the same element stays.
void Hierarchy::CancelShowRequest(const UIElement& element) {
    CommandWorker.RemoveTask(
        [&](const UITask& task) { return dynamic_cast<const UIShowElementTask*>(&task) && task.Targets(element); });
}

void Hierarchy::CancelHideRequest(const UIElement& element) {
    CommandWorker.RemoveTask(
        [&](const UITask& task) { return dynamic_cast<const UIHideElementTask*>(&task) && task.Targets(element); });
}

bool Hierarchy::HasTasksForElement(const UIElement& element) const {
    for (const auto& task : CommandWorker.Tasks())
        if (task->Targets(element))
            return true;
    return false;
}

// Window life.

void Hierarchy::NotifyWindowWillShow(Window& window) {
    // Each start for a focusable window raises the focus semaphore once and has to be matched by
    // one `ShowOrHideEnded`; otherwise the focus transition stays open.
    WindowWillShow.Raise(window);
    if (dynamic_cast<FocusableWindow*>(&window))
        TriggerFocusTransitionStarted();
}

void Hierarchy::NotifyWindowWillHide(Window& window) {
    WindowWillHide.Raise(window);
    if (dynamic_cast<FocusableWindow*>(&window))
        TriggerFocusTransitionStarted();
}

void Hierarchy::ShowOrHideEnded(Window& window) {
    if (dynamic_cast<FocusableWindow*>(&window))
        TriggerFocusTransitionEnded();
}

void Hierarchy::TriggerFocusTransitionStarted() {
    Log::Info("[ui] Focus transition started.");
    focusTransitionSemaphore.Raise();
}

void Hierarchy::TriggerFocusTransitionEnded() {
    Log::Info("[ui] Focus transition ended.");
    // A window removed in mid-transition never reports its start's end; nor may a late report release another's.
    if (focusTransitionSemaphore.IsLocked())
        focusTransitionSemaphore.Release();
}

// Dead entries go along with the window itself. `UpdateRenderQueue` depends on this, as it
// dereferences every entry that is left.
void Hierarchy::RemoveVisibleWindow(Window& window) {
    std::erase_if(visibleWindows, [&](const engine::Ref<Window>& entry) { return !entry || entry.Get() == &window; });
}

// Places the window by layer, then by offset, lowest first. Equals keep their order and the new
// one goes after them: with (layer, offset) entries (0,0), (1,0), (1,5), a window at (1,0) passes
// the first two and lands at index 2. Calling it again for a visible window moves it, since its
// old entry is removed first.
void Hierarchy::UpdateRenderQueue(Window& window) {
    RemoveVisibleWindow(window);
    const int layer = window.RenderLayer();
    const int offset = window.RenderOffset();
    std::size_t index = 0;
    for (; index < visibleWindows.size(); ++index) {
        const Window& other = *visibleWindows[index];
        if (layer < other.RenderLayer() || (layer == other.RenderLayer() && offset < other.RenderOffset()))
            break;
    }
    visibleWindows.insert(visibleWindows.begin() + static_cast<std::ptrdiff_t>(index), engine::Ref<Window>(&window));
    SortWindow(window, static_cast<int>(index));
}

void Hierarchy::WindowWasHidden(Window& window) {
    WindowHidden.Raise(window);
}

void Hierarchy::WindowWasShown(Window& window) {
    WindowShown.Raise(window);
}

void Hierarchy::WindowWasEnabled(Window& window) {
    WindowEnabled.Raise(window);
}

void Hierarchy::WindowWasDisabled(Window& window) {
    WindowDisabled.Raise(window);
}

// Focus.

FocusableWindow* Hierarchy::CurrentFocusedWindow() const {
    // Searched from the top down, passing over windows that have been destroyed but not yet swept
    // out.
    for (auto entry = focusStack.rbegin(); entry != focusStack.rend(); ++entry)
        if (FocusableWindow* window = entry->Get())
            return window;
    return nullptr;
}

// Puts the window above the entries of equal or lower power, and gives it the focus only if that
// makes it the top. With powers 1, 1, 3 a window of power 2 goes to index 2, below the 3, which
// keeps the focus. Asking again for a window already in the stack moves it to the top of its own
// power.
void Hierarchy::Focus(FocusableWindow& window) {
    Validate();
    FocusableWindow* current = CurrentFocusedWindow();
    // A stronger window stays on top, so it must not be told that it lost the focus.
    if (current && window.HierarchyPower() < current->HierarchyPower())
        current = nullptr;
    std::erase(focusStack, engine::Ref<FocusableWindow>(&window));
    std::size_t place = 0;
    for (std::size_t index = focusStack.size(); index > 0; --index)
        if (focusStack[index - 1]->HierarchyPower() <= window.HierarchyPower()) {
            place = index;
            break;
        }
    focusStack.insert(focusStack.begin() + static_cast<std::ptrdiff_t>(place), engine::Ref<FocusableWindow>(&window));
    if (current && current != &window)
        UnfocusWindow(*current);
    // Looked up again rather than remembered: the unfocus just before runs window code and event
    // handlers, which may have changed the stack.
    if (CurrentFocusedWindow() == &window)
        FocusWindow(window);
}

void Hierarchy::Unfocus(FocusableWindow& window) {
    const auto found = std::find(focusStack.begin(), focusStack.end(), engine::Ref<FocusableWindow>(&window));
    if (found == focusStack.end()) {
        Log::Warning(
            fmt::format("[ui] Window {} send a request to un-focus itself, but it is not present in the focus queue",
                        window.Key()));
        return;
    }
    // Has to be read before the erase. A window from below the top leaves without events, as it
    // did not have the focus.
    const bool wasCurrent = CurrentFocusedWindow() == &window;
    focusStack.erase(found);
    if (!wasCurrent)
        return;
    UnfocusWindow(window);
    // The old window is unfocused before the next one is focused, and the top is read only
    // afterwards, so changes made by handlers count.
    if (FocusableWindow* top = CurrentFocusedWindow())
        FocusWindow(*top);
}

void Hierarchy::FocusWindow(FocusableWindow& window) {
    window.Focus();
    WindowFocused.Raise(window);
}

void Hierarchy::UnfocusWindow(FocusableWindow& window) {
    window.Unfocus();
    WindowUnfocused.Raise(window);
}

// Does nothing when the top already has the focus, so it can follow any change of the stack
// without raising the event twice.
void Hierarchy::RefocusTop() {
    if (FocusableWindow* top = CurrentFocusedWindow(); top && !top->IsFocused())
        FocusWindow(*top);
}

// History.

StandardWindow* Hierarchy::TopHistoryWindow() const {
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry)
        if (StandardWindow* window = entry->Get())
            return window;
    return nullptr;
}

// Oldest first, with the top of the history last.
std::vector<Window*> Hierarchy::WindowsHistory() const {
    std::vector<Window*> list;
    for (const auto& entry : history)
        if (StandardWindow* window = entry.Get())
            list.push_back(window);
    return list;
}

// Distance from the top: 0 for the top itself, 2 for the bottom of three, -1 when absent. Dead
// entries not yet swept out are counted too.
int Hierarchy::GetHistoryPosition(const StandardWindow& window) const {
    for (std::size_t index = 0; index < history.size(); ++index)
        if (history[index].Get() == &window)
            return static_cast<int>(history.size() - 1 - index);
    return -1;
}

// Inserts by power and returns the index of the entry directly below the window, except in an
// empty history, where the 0 is the window's own place. A window that is already present is moved,
// not doubled.
int Hierarchy::AddWindowToHistory(StandardWindow& window) {
    Log::Info(fmt::format("[ui] Window {} -- will be registered in history.", window.Key()));
    Validate();
    std::erase(history, engine::Ref<StandardWindow>(&window));
    if (history.empty()) {
        history.emplace_back(&window);
        return 0;
    }
    // With powers 1, 1, 3 a window of power 2 is inserted at index 2, and 1 is returned for the
    // entry under it. The loop runs out only when every entry has greater power; the window then
    // goes to index 1, just above the bottom.
    for (std::size_t index = history.size(); index > 0; --index)
        if (history[index - 1]->HierarchyPower() <= window.HierarchyPower()) {
            history.insert(history.begin() + static_cast<std::ptrdiff_t>(index), engine::Ref<StandardWindow>(&window));
            return static_cast<int>(index - 1);
        }
    // Stronger than every entry would be wrong at the bottom, which stays where it is.
    history.insert(history.begin() + 1, engine::Ref<StandardWindow>(&window));
    return 0;
}

// Enters a window in the history ahead of its show. With an empty history, or when the window is
// already the top, the show continues at once; otherwise the window below receives both callbacks
// and settles when, or whether, the show goes on.
void Hierarchy::RegisterHistoryTriggerShow(StandardWindow* window, std::function<void()> continueTransition,
                                           std::function<void()> failAction) {
    if (!window) {
        Exceptions::Throw(ArgumentError("Value cannot be null. Parameter name: window"));
        return;
    }
    Validate();
    if (history.empty()) {
        AddWindowToHistory(*window);
        TriggerHistoryTransitionStarted(nullptr, window);
        continueTransition();
        return;
    }
    if (TopHistoryWindow() == window) {
        continueTransition();
        return;
    }
    // The top is another window here, so the history cannot become empty while this one is moved,
    // and the index returned is that of a different entry.
    const int below = AddWindowToHistory(*window);
    StandardWindow* previous = history[static_cast<std::size_t>(below)].Get();
    TriggerHistoryTransitionStarted(previous, window);
    previous->ReactOnShowCall(*window, std::move(continueTransition), std::move(failAction));
}

// Takes a hiding window out of the history and lets the one beneath it react. Calls that take part
// in the history's events require the window to be in it; drops skip that check, as they may
// concern a window that was never entered.
void Hierarchy::HistoryTriggerHide(StandardWindow* window, const HideCallArgs& args) {
    if (!window) {
        Exceptions::Throw(ArgumentError("Value cannot be null. Parameter name: window"));
        return;
    }
    Validate();
    if (args.TriggerHierarchyEvents) {
        if (history.empty()) {
            Exceptions::Throw(std::runtime_error(
                "History call trigger was called, but no window is present in history! (call from window: " +
                window->Key() + ")"));
            return;
        }
        if (GetHistoryPosition(*window) == -1) {
            Exceptions::Throw(std::runtime_error(
                "History call trigger was called but the window is not present in history(" + window->Key() + ")"));
            return;
        }
    }
    Log::Info(fmt::format("[ui] Window {} will hide and unregister from history.", window->Key()));
    if (TopHistoryWindow() == window) {
        history.pop_back();
        // A drop leaves the history quietly: no transition that nothing would end.
        if (!args.TriggerHierarchyEvents)
            return;
        if (StandardWindow* top = TopHistoryWindow()) {
            TriggerHistoryTransitionStarted(window, top);
            top->ReactOnHideCall(*window);
        } else {
            TriggerHistoryTransitionStarted(window, nullptr);
        }
        return;
    }
    // A covered window that the history itself hides keeps its entry, so that it can be returned
    // to when the windows above it go. Hidden by other callers, it is forgotten.
    if (args.callType != CallType::History)
        std::erase(history, engine::Ref<StandardWindow>(window));
}

void Hierarchy::ShowTransitionFinished(StandardWindow& window, const ShowCallArgs& args) {
    // The origin is read from the history as it stands now: the entry under the top. When there is
    // none, the window that caused the call is named, which may be null.
    if (history.size() > 1 && history[history.size() - 2])
        TriggerHistoryTransitionEnded(history[history.size() - 2].Get(), &window);
    else
        TriggerHistoryTransitionEnded(dynamic_cast<StandardWindow*>(args.CallSourceWindow.Get()), &window);
}

// Ends the transition only when no window is left to return to. While entries remain, the
// transition stays open here and `ShowTransitionFinished` can close it.
void Hierarchy::HideTransitionFinished(StandardWindow& window) {
    if (history.empty())
        TriggerHistoryTransitionEnded(&window, nullptr);
}

void Hierarchy::RemoveWindowFromHistory(StandardWindow& window) {
    std::erase(history, engine::Ref<StandardWindow>(&window));
}

// Forgets every other window without hiding it or raising events.
void Hierarchy::RebuildWindowHistory(StandardWindow& window) {
    history.clear();
    history.emplace_back(&window);
}

void Hierarchy::TriggerHistoryTransitionStarted(StandardWindow* from, StandardWindow* to) {
    // Read before the raise, which would make it false. Overlapping transitions are counted, and
    // only the first announces a start: two starts followed by two ends give one start event and
    // one end event.
    const bool wasFree = historyTransitionsSemaphore.IsUnlocked();
    historyTransitionsSemaphore.Raise();
    if (!wasFree)
        return;
    Log::Info(fmt::format("[ui] History transition started from '{}' to '{}'.", KeyOf(from), KeyOf(to)));
    HistoryTransitionWillStart.Raise(from, to);
}

void Hierarchy::TriggerHistoryTransitionEnded(StandardWindow* from, StandardWindow* to) {
    // A show of the window that is already on top ends a transition that it never started.
    if (historyTransitionsSemaphore.IsUnlocked())
        return;
    historyTransitionsSemaphore.Release();
    // An inner transition has ended while another is still open. The end event therefore carries
    // the windows of the last one to finish, which can differ from those named at the start.
    if (historyTransitionsSemaphore.IsLocked())
        return;
    Log::Info(fmt::format("[ui] History transition ended from '{}' to '{}'.", KeyOf(from), KeyOf(to)));
    HistoryTransitionEnded.Raise(from, to);
}

// The modal lock.

void Hierarchy::Lock() {
    // The focused modal window is disabled directly as well, whether or not this raise triggers
    // the handler for the visible windows. A modal window that takes the lock for itself must do
    // so before it gets the focus, or it would be the one disabled.
    modalWindowsSemaphore.Raise();
    if (auto* modal = dynamic_cast<ModalWindow*>(CurrentFocusedWindow()))
        modal->Disable();
}

void Hierarchy::Unlock() {
    // Enables whichever modal window has the focus now, so the window giving up the lock should
    // have left the focus stack before.
    modalWindowsSemaphore.Release();
    if (auto* modal = dynamic_cast<ModalWindow*>(CurrentFocusedWindow()))
        modal->Enable();
}

void Hierarchy::OnModalLock() {
    Log::Info("[ui] Locked.");
    auto args = std::make_shared<DisableCallArgs>();
    args->CallType = EnableCallType::UiLock;
    // Walks a copy, since disabling a window runs its code, which may change the list of visible
    // windows.
    for (const engine::Ref<Window>& window : std::vector(visibleWindows))
        if (window)
            window->Disable(args);
}

void Hierarchy::OnModalUnlock() {
    Log::Info("[ui] Unlocked.");
    auto args = std::make_shared<EnableCallArgs>();
    args->CallType = EnableCallType::UiLock;
    for (const engine::Ref<Window>& window : std::vector(visibleWindows))
        if (window)
            window->Enable(args);
}

// Drops.

void Hierarchy::InternalDrop(Window& window) {
    if (auto* focusable = dynamic_cast<FocusableWindow*>(&window))
        std::erase(focusStack, engine::Ref<FocusableWindow>(focusable));
    if (auto* standard = dynamic_cast<StandardWindow*>(&window))
        std::erase(history, engine::Ref<StandardWindow>(standard));
    RemoveVisibleWindow(window);
}

// Takes a window off the screen and out of the lists while it stays registered. The worker is
// locked until the drop is finished, so each lock here needs exactly one `FinishDrop`.
void Hierarchy::DropWindow(Window* window, std::function<void()> completed) {
    if (!window) {
        Exceptions::Throw(ArgumentError("Value cannot be null. Parameter name: window"));
        return;
    }
    CommandWorker.Lock();
    const engine::Ref<Window> kept(window);
    // A window that is hidden, or on its way there, needs no hide of its own and is finished at
    // once. One that is showing goes the long way, even if it does not count as visible yet.
    if ((!window->IsVisible() || window->IsHiding()) && !window->IsShowing()) {
        FinishDrop(kept, completed);
        return;
    }
    // Shared because copies of the callback must see the same flag. A second report would
    // otherwise unlock the worker once too often.
    auto finished = std::make_shared<bool>(false);
    const engine::Ref<Hierarchy> self(this);
    window->DropInternal([self, kept, finished, completed = std::move(completed)] {
        if (std::exchange(*finished, true))
            return;
        if (Hierarchy* hierarchy = self.Get())
            hierarchy->FinishDrop(kept, completed);
    });
}

void Hierarchy::FinishDrop(engine::Ref<Window> dropped, const std::function<void()>& completed) {
    // A window that has begun to show again in the meantime keeps its places in the lists.
    if (Window* window = dropped.Get(); window && !window->IsShowing())
        InternalDrop(*window);
    CommandWorker.Unlock();
    // While another drop still holds the worker, nothing is restored. When several windows are
    // dropped together, only the last to finish brings back the top, so windows in between do not
    // flash up.
    if (!CommandWorker.IsLocked()) {
        // The window now on top of the history may have been hidden or disabled by the one
        // dropped, and either state is undone here.
        if (StandardWindow* top = TopHistoryWindow()) {
            if (top->IsHidden())
                top->Show();
            else if (top->IsVisible() && !top->IsEnabled())
                top->Enable();
        }
        RefocusTop();
    }
    // Runs last, with the lists and focus settled, and also when the dropped window no longer
    // exists.
    if (completed)
        completed();
}

void Hierarchy::DropWindowsFromGroup(const std::string& groupKey) {
    std::vector<std::string> keys;
    for (const auto& [key, window] : windows)
        if (window && window->Group() == groupKey)
            keys.push_back(key);
    // The keys were gathered first because a drop can finish at once and run callbacks that change
    // the registry. Each window is looked up again, as an earlier drop may have removed it.
    for (const std::string& key : keys)
        if (Window* window = GetWindow(key))
            DropWindow(window);
}

// Hides the focused window and returns the one expected to follow, or null. That has to be worked
// out before the hide changes the lists. The history decides if the focused window is its top:
// with A below B and B focused, A is returned. Otherwise it is the next entry of the focus stack.
Window* Hierarchy::HideCurrentFocusedWindow() {
    Validate();
    FocusableWindow* current = CurrentFocusedWindow();
    Window* next = nullptr;
    if (current && current == TopHistoryWindow() && history.size() >= 2)
        next = history[history.size() - 2].Get();
    else if (focusStack.size() >= 2)
        next = focusStack[focusStack.size() - 2].Get();
    if (current)
        current->Hide();
    return next;
}

// Run before code that dereferences entries of these two lists without a check, as `Focus` and
// `AddWindowToHistory` do. The visible windows are not covered; `RemoveVisibleWindow` sweeps
// those.
void Hierarchy::Validate() {
    std::erase_if(focusStack, [](const auto& entry) { return !entry; });
    std::erase_if(history, [](const auto& entry) { return !entry; });
}

void Hierarchy::OnSceneUnloaded(engine::Scene& scene) {
    Validate();
    std::vector<std::string> keys;
    // Keys are collected before anything is unloaded, since unloading changes the map being
    // walked.
    for (const auto& [key, window] : windows)
        if (window && window->SourceScene() == scene.Name())
            keys.push_back(key);
    UIService* service = UIService::Current();
    for (const std::string& key : keys) {
        Window* window = GetWindow(key);
        if (!window) {
            windows.erase(key);
            continue;
        }
        window->SetSourceScene({});
        // Without a running service, the window is only taken out of this hierarchy.
        if (service)
            service->UnloadAndUnregisterWindow(window);
        else
            RemoveWindow(key);
    }
}

// Scene components.

void WindowGroup::Describe(engine::TypeBuilder<WindowGroup>& type) {
    type.Base<engine::Component>();
}

// The group's windows start inactive and stay so until something activates them.
void WindowGroup::OnCreate() {
    for (Window* window : GetWindows())
        window->Object().SetActive(false);
}

// Depth first, in the order of the children. The walk stops at a window, so windows nested inside
// another one are not listed.
std::vector<Window*> WindowGroup::GetWindows() const {
    std::vector<Window*> found;
    // A lambda cannot name itself, so it is handed in as `self`. The return type is spelled out
    // because the recursive call comes before it could be deduced.
    const auto walk = [&](const auto& self, const engine::Transform& parent) -> void {
        for (engine::Transform* child : parent.ChildView()) {
            if (const engine::Ref<Window> window = child->Object().GetComponent<Window>()) {
                found.push_back(window.Get());
                continue;
            }
            self(self, *child);
        }
    };
    walk(walk, GetTransform());
    return found;
}

void PurgeableUIHierarchy::Describe(engine::TypeBuilder<PurgeableUIHierarchy>& type) {
    type.Base<engine::Component>();
}

void PurgeableUIHierarchy::Purge() {
    // Destroys the whole object, with every component on it, and not just this one.
    engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

} // namespace Velmoran::UI
