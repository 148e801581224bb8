// PKCS#11 (smart cards, hardware tokens) is not available in the static vexor-query.
//
// GnuTLS reaches PKCS#11 modules through p11-kit, and Debian ships p11-kit as a shared library
// only: linking it would make vexor-query a dynamically linked program again, and loading the C
// library and p11-kit costs every query about 3 ms of start-up (more than a whole query over UDP
// takes). vexor-query never asks for a PKCS#11 object: the certificates it trusts come from a PEM
// file (the system's store, /etc/ssl/certs/ca-certificates.crt on Debian, or --ca-file), and it
// has no key of its own. So the static program links these entry points instead, with the
// declarations of p11-kit's own headers, each reporting that nothing can be done; GnuTLS then
// finds no PKCS#11 module, as on a system without any. Built into the static program only: a
// dynamically linked one uses the real library.
#include <p11-kit/p11-kit.h>
#include <p11-kit/pin.h>
#include <p11-kit/uri.h>

extern "C" {

const char* p11_kit_strerror(CK_RV) { return "PKCS#11 is not available in this program"; }
const char* p11_kit_message(void) { return "PKCS#11 is not available in this program"; }
char* p11_kit_config_option(CK_FUNCTION_LIST*, const char*) { return nullptr; }
size_t p11_kit_space_strlen(const unsigned char*, size_t) { return 0; }
char* p11_kit_space_strdup(const unsigned char*, size_t) { return nullptr; }

// Modules: there are none, and none can be loaded.
CK_FUNCTION_LIST** p11_kit_modules_load(const char*, int) { return nullptr; }
CK_FUNCTION_LIST* p11_kit_module_load(const char*, int) { return nullptr; }
CK_RV p11_kit_module_finalize(CK_FUNCTION_LIST*) { return CKR_GENERAL_ERROR; }
void p11_kit_module_release(CK_FUNCTION_LIST*) {}
char* p11_kit_module_get_name(CK_FUNCTION_LIST*) { return nullptr; }
int p11_kit_module_get_flags(CK_FUNCTION_LIST*) { return 0; }

// URIs: none can be made or read.
P11KitUri* p11_kit_uri_new(void) { return nullptr; }
void p11_kit_uri_free(P11KitUri*) {}
int p11_kit_uri_parse(const char*, P11KitUriType, P11KitUri*) { return P11_KIT_URI_UNEXPECTED; }
int p11_kit_uri_format(P11KitUri*, P11KitUriType, char** string) {
    if (string != nullptr) *string = nullptr;
    return P11_KIT_URI_UNEXPECTED;
}
CK_ATTRIBUTE_PTR p11_kit_uri_get_attribute(P11KitUri*, CK_ATTRIBUTE_TYPE) { return nullptr; }
CK_ATTRIBUTE_PTR p11_kit_uri_get_attributes(P11KitUri*, CK_ULONG* count) {
    if (count != nullptr) *count = 0;
    return nullptr;
}
int p11_kit_uri_set_attribute(P11KitUri*, CK_ATTRIBUTE_PTR) { return P11_KIT_URI_UNEXPECTED; }
CK_INFO_PTR p11_kit_uri_get_module_info(P11KitUri*) { return nullptr; }
CK_TOKEN_INFO_PTR p11_kit_uri_get_token_info(P11KitUri*) { return nullptr; }
const char* p11_kit_uri_get_pin_source(const P11KitUri*) { return nullptr; }
const char* p11_kit_uri_get_pin_value(const P11KitUri*) { return nullptr; }
int p11_kit_uri_match_module_info(const P11KitUri*, const CK_INFO*) { return 0; }
int p11_kit_uri_match_token_info(const P11KitUri*, const CK_TOKEN_INFO*) { return 0; }

// PINs: nobody to ask.
P11KitPin* p11_kit_pin_new_for_string(const char*) { return nullptr; }
P11KitPin* p11_kit_pin_request(const char*, P11KitUri*, const char*, P11KitPinFlags) { return nullptr; }
P11KitPin* p11_kit_pin_file_callback(const char*, P11KitUri*, const char*, P11KitPinFlags, void*) { return nullptr; }
int p11_kit_pin_register_callback(const char*, p11_kit_pin_callback, void*, p11_kit_pin_destroy_func) { return -1; }
void p11_kit_pin_unregister_callback(const char*, p11_kit_pin_callback, void*) {}
void p11_kit_pin_unref(P11KitPin*) {}
size_t p11_kit_pin_get_length(P11KitPin*) { return 0; }
const unsigned char* p11_kit_pin_get_value(P11KitPin*, size_t* length) {
    if (length != nullptr) *length = 0;
    return nullptr;
}

}  // extern "C"
