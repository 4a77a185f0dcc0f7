% What a module that writes in place does to the caller's variables, for
% each kind of expression passed as the array it writes (Octave 7.3). Octave
% hands a module the storage of the variable itself for some expressions
% and a copy for others; a module cannot tell them apart. A change in
% Octave, or in how the modules take their arguments, shows here.

%!function write_first (X)
%!  % sets the first element of X to 42, in place
%!  patch_gather (42, X, int32 (0), int32 (1), int32 (1), int32 (1));
%!endfunction

%!test
%! % setup, the call, and which elements of M end changed ([]: none). M is
%! % reshape (1:12, 3, 4) made fresh unless the setup makes it otherwise.
%! kinds = {
%!   % the variable's own storage: the write reaches M
%!   "",                            "write_first (M)",            1
%!   "B = M;",                      "write_first (B)",            1
%!   "s.f = M;",                    "write_first (s.f)",          1
%!   "c = {M};",                    "write_first (c{1})",         1
%!   "B = zeros (3, 4); B(:) = M;", "write_first (B)",            1
%!   "",                            "write_first (M(:))",         1
%!   "",                            "write_first (M(:, :))",      1
%!   "",                            "write_first (M(:, 2:3))",    4
%!   "",                            "write_first (M(:, 3))",      7
%!   "",                            "write_first (M(:, end))",    10
%!   "",                            "write_first (M(2:3, 2))",    5
%!   "",                            "write_first (M(4:9))",       4
%!   "",                            "write_first (reshape (M, 4, 3))", 1
%!   "",                            "write_first (double (M))",   1
%!   "",                            "write_first (full (M))",     1
%!   "",                            "write_first ([M])",          1
%!   "",                            "write_first (squeeze (M))",  1
%!   "M = (1:4)' + 0;",             "write_first (M')",           1
%!   "M = (1:4) + 0;",              "write_first (M.')",          1
%!   % a copy: the write is lost
%!   "",                            "write_first (M(:, [2 3]))",  []
%!   "",                            "write_first (M(1:2, :))",    []
%!   "",                            "write_first (M(2))",         []
%!   "",                            "write_first (M')",           []
%!   "",                            "write_first (M + 0)",        []
%!   "",                            "write_first (-M)",           []
%!   "M = 1:12;",                   "write_first (M)",            []
%!   "M = eye (3);",                "write_first (M)",            []
%!   "M = diag ([1 2 3]);",         "write_first (M)",            []
%!   "[~, ~, M] = lu (magic (3));", "write_first (M)",            []
%!   % the modules' own cases
%!   "M = zeros (2, 4) + [1 3 5 7; 2 4 6 8];", ...
%!       "column_swap (M(:, 2:3), int32 ([2 2]))", 3:6
%!   "M = zeros (1, 20) + (1:20);", ...
%!       "patch_gather (M(:, 1:4), M(:, 5:20), int32 (0), int32 (1), int32 (4), int32 (1))", 5:8
%!   "M = zeros (3, 1) + [0.5; -0.5; 0.1];", ...
%!       "perceptron_train ([1; 2], 1, M', zeros (3, 2) + 0.3, 1, 0.1)", 1:3
%!   % the value-returning companions leave every variable alone
%!   "M = zeros (2, 4) + [1 3 5 7; 2 4 6 8];", ...
%!       "column_swap_fresh (M(:, 2:3), int32 ([2 2]));", []
%!   "M = zeros (1, 20) + (1:20);", ...
%!       "patch_gather_fresh (M(:, 1:4), int32 (0), int32 (1), int32 (4), int32 (1));", []
%!   "M = zeros (3, 1) + [0.5; -0.5; 0.1];", ...
%!       "perceptron_train_fresh ([1; 2], 1, M', zeros (3, 2) + 0.3, 1, 0.1);", []
%! };
%! wrong = {};
%! for k = 1:rows (kinds)
%!   M = reshape (1:12, 3, 4) + 0;
%!   eval (kinds{k, 1});
%!   before = M + 0;   % a copy of its own
%!   eval ([kinds{k, 2} ";"]);
%!   changed = find (M != before)(:)';
%!   if (! isequal (changed, reshape (kinds{k, 3}, 1, [])))
%!     wrong{end+1} = sprintf ("%s %s: elements [%s] changed, expected [%s]", kinds{k, 1}, ...
%!                             kinds{k, 2}, num2str (changed), num2str (kinds{k, 3}));
%!   end
%! end
%! assert (isempty (wrong), strjoin (wrong, "\n"));

%!test
%! % A variable that holds a literal shares the literal's storage with the
%! % program text: the second run of the line starts from the written value.
%! % An expression made fresh does not.
%! first = zeros (3, 2);
%! for k = 1:2
%!   x = 5;              first(1, k) = x(1);  write_first (x);
%!   y = [1 2 3];        first(2, k) = y(1);  write_first (y);
%!   z = [1 2 3] + 0;    first(3, k) = z(1);  write_first (z);
%! end
%! assert (first, [5 42; 1 42; 1 1]);
