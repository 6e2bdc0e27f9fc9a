/*
 * Records the message in the services log, then hands it unchanged to the toast service for long
 * display.
 */
#include "game/services/ShowToast.h"

#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"

void ShowToast::MakeAToast(const std::string& MessageForToast) {
  rw::ServicesLog::record("toast", "MakeAToast", nlohmann::json::array({MessageForToast}));
  rw::Services::toasts().show(MessageForToast, rw::ToastService::kLong);
}
