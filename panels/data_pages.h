#pragma once

// The data-bound pages: spreadsheet-bound elements, serial numbers,
// tables and RFID.
#include "panels/excel_page.h"
#include "panels/rfid_page.h"
#include "panels/serial_number_page.h"
#include "panels/table_page.h"
