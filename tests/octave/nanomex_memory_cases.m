% nanomex_memory_cases (limit_kib)
%
% Run by test_memory_limit.m in an octave-cli whose address space is limited
% to limit_kib KiB (ulimit -v). Makes calls whose results, or the copies
% Octave makes of them or of an argument, do or do not fit in the room the
% process has left, and prints one line per call: its name, what it raised
% ("ok" when nothing) and the message, separated by tabs.
function nanomex_memory_cases (limit_kib)
  room = limit_kib * 1024 - vm_bytes ();   % what the process may still have
  printf ("room\t%.0f\t\n", room);
  count = @(share) round (share * room / 8);   % doubles that take share of it

  % The tree's 1 x N leaves from samples of no rows: all the call's memory.
  % Octave copies every result when the call returns, while the result is
  % still alive, so a result takes twice its size.
  tree = @(n) projection_tree_eval (0, 0, [1 1], zeros (0, n), zeros (0, 0), []);
  report ("tree: result beyond the room", 1, @() tree (count (1.5)));
  report ("tree: result in the room, its copy not", 1, @() tree (count (0.7)));
  report ("tree: result and copy in the room", 1, @() all_ones (tree (count (0.3))));
  before = vm_bytes ();
  for k = 1:100
    try, tree (count (1.5)); end
    try, tree (count (0.7)); end
  end
  grown = vm_bytes () - before;
  if (grown < 2^22)
    printf ("tree: 200 refused calls leave the memory as it was\tok\t\n");
  else
    printf ("tree: 200 refused calls leave the memory as it was\tgrew\t%.0f bytes\n", grown);
  end

  % Results with the extents of an argument made beforehand: 0.4 of the
  % room leaves 0.6, less than the result and its copy; 0.25 leaves 0.75.
  x = zeros (count (0.4), 1);
  report ("squash_interp: result and copy beyond the room", 1, @() squash_interp (x));
  x = [];
  x = zeros (count (0.25), 1);
  report ("squash_interp: result and copy in the room", 1, @() squash_interp (x));
  x = [];

  D = round (count (0.4) / 2);   % weights of 2 x D: 0.4 of the room
  W = zeros (2, D);
  X = zeros (D, 0);  y = zeros (1, 0);  w = zeros (1, 0);
  report ("logistic_objective: dW beyond the room", 2, @() logistic_objective (X, y, W, w));
  report ("logistic_objective: f alone", 1, @() logistic_objective (X, y, W, w));
  W2 = zeros (2, 2);
  report ("perceptron_objective: dW1 beyond the room", 3, ...
          @() perceptron_objective (X, y, W2, W, w));
  report ("perceptron_objective: f alone", 1, @() perceptron_objective (X, y, W2, W, w));
  report ("perceptron_train: dW1 beyond the room", 3, ...
          @() perceptron_train (X, y, W2, W, w, 0.1));
  report ("perceptron_train: f alone", 1, @() perceptron_train (X, y, W2, W, w, 0.1));
  clear W X W2
  % Two results of 0.185 of the room each (from weights as large): each
  % fits with its own copy, not with the copy of the other as well.
  H = round (count (0.185) / 2);
  W2 = zeros (2, H);  W1 = zeros (H, 2);  X = zeros (2, 0);
  report ("perceptron_objective: dW2 and dW1 with both copies beyond the room", 3, ...
          @() perceptron_objective (X, y, W2, W1, w));
  clear W2 W1 X

  % An argument Octave holds as a range is made a full array when the module
  % first reads it: only Octave can fail there. Last, because Octave keeps
  % what it had made of the copy when the second of its two allocations
  % fails.
  mean_range = @(n) projection_tree_eval (0, 0, [1 1], zeros (0, 3), zeros (0, 0), 1:n);
  report ("tree: a range argument whose copy is beyond the room", 1, ...
          @() mean_range (count (1.5)));
  report ("tree: a range argument whose copy is in the room, its second not", 1, ...
          @() mean_range (count (0.7)));
end

function report (name, nout, call)
  out = cell (1, nout);
  try
    [out{:}] = call ();
    printf ("%s\tok\t\n", name);
  catch err
    printf ("%s\t%s\t%s\n", name, err.identifier, strrep (err.message, "\n", " "));
  end
end

function ok = all_ones (v)
  ok = all (v == 1);
  if (! ok)
    error ("nanomex_memory_cases:wrongLeaves", "the leaves are not all 1");
  end
end

function b = vm_bytes ()
  status = fileread ("/proc/self/status");
  b = 1024 * str2double (regexp (status, 'VmSize:\s*(\d+)', "tokens", "once"){1});
end
