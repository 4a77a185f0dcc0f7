% One quick, checked call of every module, by name: used to see that a build
% or an installed package works. Each entry raises an error if its module
% does not give the known result.
function calls = nanomex_smoke_calls ()
  calls.squash_interp = @() assert (squash_interp ([9.5 NaN]), [tanh(9.5) NaN], 1e-15);
  calls.matmul_probe = @() assert (evalc ("matmul_probe ([1 2; 3 4], [5; 6])"), ...
                                   sprintf ("2 x 1 array:\n  17.0000 \n  39.0000 \n*(C.dalloc): 2 \n"));
  calls.perceptron_objective = @() check_perceptron_objective ();
  calls.perceptron_train = @() check_perceptron_train ();
  calls.logistic_objective = @() check_logistic_objective ();
  calls.patch_gather = @() check_gather (@(img, P, one) patch_gather (img, P, one, one, one, one));
  calls.patch_gather_column = @() check_gather (@(img, P, one) ...
                                    patch_gather_column (img, P, one, one, one, one, one));
  calls.patch_gather_column_subsampled = @() check_gather (@(img, P, one) ...
      patch_gather_column_subsampled (img, P, one, one, one, one, one, one));
  calls.patch_project = @() check_gather (@(img, P, one) ...
                              patch_project (img, P, one, one, one, one, eye (9), zeros (9, 1)));
  calls.projection_tree_eval = @() assert (projection_tree_eval (0, 0, [0 0], rand (2, 3), ...
                                                                 zeros (2, 0), zeros (2, 1)), ones (1, 3));
  calls.column_swap = @() check_column_swap ();
end

function check_perceptron_objective ()
  [f, dW2, dW1] = perceptron_objective ([1; 2], 1, zeros (2, 3), zeros (3, 2), 1);
  assert (f, log (0.5), 1e-15);
  assert (dW2, zeros (2, 3));
  assert (dW1, zeros (3, 2));
end

function check_perceptron_train ()
  W2 = zeros (2, 1) + [0.5; -0.5];
  W1 = zeros (1, 1) + 0.3;
  [f, dW2, dW1] = perceptron_train (1, 2, W2, W1, 1, 0.1);
  assert (f, -0.849433068, 1e-9);
  assert (dW1, -0.523868854, 1e-9);
  assert (W1, 0.0904524584, 1e-9);
  assert (W2, [0.483307671; -0.483307671], 1e-9);
end

function check_logistic_objective ()
  [f, dW] = logistic_objective ([1; 2], 2, zeros (2, 2), 3);
  assert (f, 3 * log (0.5), 1e-15);
  assert (dW, [-1.5 -3; 1.5 3], 1e-15);
end

function check_gather (call)
  P = zeros (9, 1);
  call (reshape (1:9, 3, 3), P, int32 (1));
  assert (P, (1:9)');
end

function check_column_swap ()
  A = zeros (2, 3) + [1 2 3; 4 5 6];
  column_swap (A, int32 ([3 1 2]));
  assert (A, [2 1 3; 5 4 6]);
end
