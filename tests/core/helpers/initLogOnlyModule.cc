// A pass-through module that offers its start-up log only as plain text, under the name the
// library looks for.
extern "C" __declspec(dllexport) const wchar_t* __cdecl GetInitLog()
{
    return L"vor_spti started & found <2> drives";
}
