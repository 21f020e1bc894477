#include "tarncore.h"

CTarnDocBase::CTarnDocBase(void* nativeModel) : m_pNativeModel(nativeModel) {}
CTarnDocBase::~CTarnDocBase() = default;

void* CTarnDocBase::GetNativeModel() const { return m_pNativeModel; }
CTarnOptions* CTarnDocBase::GetOptions() { return &m_options; }
const CTarnOptions* CTarnDocBase::GetOptions() const { return &m_options; }
