#pragma once

// What a toast shows: the text of a localization key, an image, or a text shown as given.
enum class NotificationType { LOCTEXT = 0, LOCIMAGE = 1, KEYISTEXT = 2 };
