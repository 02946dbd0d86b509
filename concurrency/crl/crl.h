#pragma once

#include "crl/crl_async.h"
#include "crl/crl_fp_exceptions.h"
#include "crl/crl_guards.h"
#include "crl/crl_main_queue.h"
#include "crl/crl_object_async.h"
#include "crl/crl_queue.h"
#include "crl/crl_thread_policy.h"
#include "crl/crl_time.h"
