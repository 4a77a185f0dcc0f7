% Every m-file of the toolbox (the demo and the private helpers included)
% must run in MATLAB too: no Octave-only syntax outside comments.

%!test
%! root = fileparts (which ("nanomex_build"));
%! files = [glob(fullfile (root, "*.m")); glob(fullfile (root, "*", "*.m"))];
%! files = [files; glob(fullfile (root, "*", "*", "*.m"))];
%! assert (numel (files) > 20);
%! bad = {};
%! for i = 1:numel (files)
%!   f = nanomex_matlab_syntax (fileread (files{i}));
%!   bad = [bad, strcat([files{i} ": "], f)];
%! end
%! assert (isempty (bad), strjoin (bad, "\n"));

%!test
%! % the scan finds each construct it looks for, and nothing in plain code
%! bad = {'printf (''%d\n'', 1);', 'if ! x, end', 'x != 1;', '# note', 'x++;', 'x += 1;', ...
%!        'y = f (x)(2);', 'y = c(1){2};', 'endfunction', 'n = columns (A);', 'n = rows(A);', ...
%!        'function f (a = 1)', 's = "text";', 'y = diag (E)(1:3);', 'fflush (stdout);', ...
%!        'warning (''off'', ''a:b'', ''local'');', 'confirm_recursive_rmdir (false);'};
%! for i = 1:numel (bad)
%!   assert (numel (nanomex_matlab_syntax (bad{i})) >= 1, bad{i});
%! end
%! good = {'fprintf (''%d\n'', 1);  % printf! # ++', 'x = A'' * B'';', 's = ''it''''s # ! "'';', ...
%!         'if ~x, end', 'y = x ~= 1;', 'y = c{1}(2);', 'n = size (A, 1);', ...
%!         'function [a, b] = f (x, y)', '%{', 'if exist (''OCTAVE_VERSION'', ''builtin''), fflush (stdout); end', ...
%!         'y = s.a(2).b;', 'z = [x(1) -y(2)];', 'x = x - 1;', ...
%!         's = warning (''off'', ''a:b''); warning (s);'};
%! for i = 1:numel (good)
%!   f = nanomex_matlab_syntax (good{i});
%!   assert (isempty (f), [good{i} " -> " strjoin(f, "; ")]);
%! end
