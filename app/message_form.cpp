/*
 * Gives the error dialog the caption that menu errors also carry.
 */
#include "app/message_form.h"

#include "platform/message_box.h"

const char* MessageForm::Caption() { return ERROR_CAPTION; }
