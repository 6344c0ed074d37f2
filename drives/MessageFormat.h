#pragma once
// Texts of the message file that the recorder classes format with arguments of their own. The
// file is deployed beside the host and its wording is not ours: a conversion that does not
// match an argument would read what is not there.

// True when every conversion of text, in order, takes the next argument of kinds ('d' an int
// or long, 's' a text), and no more conversions than kinds has; "%%" is no conversion. Widths,
// precisions and the flags are allowed as digits only.
bool MessageFormatFits(const char* text, const char* kinds);
