#include "async/async_types.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/challenge_mode_screen_control.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "async/screens/career/ranking_panel_base.h"

namespace QORVX {

void RegisterCareerTypes() {}

} // namespace QORVX
