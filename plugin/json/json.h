#pragma once

#include "json/array.h"
#include "json/boolean.h"
#include "json/dictionary.h"
#include "json/format_number.h"
#include "json/number.h"
#include "json/primitive.h"
#include "json/string_value.h"
#include "json/value.h"
#include "json/write_quoted.h"
