% Contents.m lists every module of the source tree.

%!test
%! % the toolbox's contents list every module
%! s = fileread (fullfile (fileparts (which ("nanomex_build")), "Contents.m"));
%! mods = dir (fullfile (fileparts (which ("nanomex_build")), "..", "modules", "*.cpp"));
%! assert (numel (mods) >= 11);
%! for m = mods'
%!   assert (! isempty (regexp (s, ["\\<" m.name(1:end-4) "\\>"], "once")), m.name);
%! end
